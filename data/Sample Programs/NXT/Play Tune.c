// Play Tune: plays a short tune on the NXT's speaker, one tone after another. Each PlayTone only
// queues its tone, so a wait as long as the note follows it.
//
// Wiring: nothing to connect.

task main()
{
  PlayTone(1760, 86); wait1Msec(952);   // A
  PlayTone(2217, 64); wait1Msec(714);   // C#7, a dotted eighth
  PlayTone(0, 86);    wait1Msec(952);   // rest
  wait10Msec(100);
}
