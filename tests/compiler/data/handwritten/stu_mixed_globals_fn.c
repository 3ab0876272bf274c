/* Multiplies a signed direction by unsigned power: -750, then +225, leaves dist at -525. */
byte dir = -1; unsigned byte power = 75; long dist;
void drive(short n) { dist += dir * power * n; }
task main() { drive(10); dir = 1; drive(3); }
