// Constants of the preprocessor program.
#define WHEELS 2
#define DOUBLE(v) ((v) * 2)
#ifndef SPEED
#define SPEED 50
#endif
