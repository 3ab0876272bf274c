#pragma platform(NXT)
task main() {}
