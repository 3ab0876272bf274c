// Sounds and a Tune: a built-in sound, then the first line of "Twinkle, Twinkle, Little Star"
// note by note. PlayTone only puts a tone in the sound queue, so each note is followed by a wait
// as long as the note.
//
// Wiring: nothing to connect; the RCX plays through its own speaker.

void note(int nFrequency, int nMsecs)
{
  PlayTone(nFrequency, nMsecs / 10);
  wait1Msec(nMsecs);
}

task main()
{
  PlaySound(1);             // the RCX's own two beeps
  wait1Msec(500);
  note(523, 400);           // C  twin-
  note(523, 400);           // C  -kle
  note(784, 400);           // G  twin-
  note(784, 400);           // G  -kle
  note(880, 400);           // A  lit-
  note(880, 400);           // A  -tle
  note(784, 800);           // G  star
}
