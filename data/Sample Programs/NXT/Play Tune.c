// Plays a short tune on the NXT's speaker, one tone after another.

task main()
{
  PlayTone(1760, 86); wait1Msec(952);   // A
  PlayTone(2217, 64); wait1Msec(714);   // C#7, a dotted eighth
  PlayTone(0, 86);    wait1Msec(952);   // rest
  wait10Msec(100);
}
