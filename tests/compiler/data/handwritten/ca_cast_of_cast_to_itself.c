/* Casts values through wider types and back; only l3 changes, 300 narrowing to 44. */
typedef short TS; typedef TS TS2;
byte l8 = 5; short l3 = 300; unsigned byte u8 = 9; short g3 = 1;
task main() { l8 = ((byte) ((TS2) l8)); u8 = ((unsigned byte) ((short) u8)); l3 = (g3 ? ((byte) ((short) l3)) : g3); }
