/* Picks constant ternary arms: a takes 100 and b takes -70000. */
short a = 5 > 3 ? 100 : 200; long b = 0 ? 1 : -70000;
task main() { }
