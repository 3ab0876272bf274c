11#define D(x) x
#pragma AutonomousDuration(D(