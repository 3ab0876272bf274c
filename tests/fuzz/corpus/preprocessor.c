11#define SPEED 50
#define TWICE(x) ((x) * 2)
#define EMPTY
#if defined(SPEED) && SPEED > 10
const int kFast = TWICE(SPEED);
#elif SPEED < 0
#error "negative"
#else
#warning "slow"
#endif
#ifdef EMPTY
#undef EMPTY
#endif
#pragma platform(NXT, TETRIX)
#pragma AutonomousDuration(TWICE(10))
#pragma userControlDuration(120)
#pragma autoStartTasks
task main() { int n = kFast + SPEED; n += TWICE(n); }
