21#pragma AutonomousDuration(D(+
