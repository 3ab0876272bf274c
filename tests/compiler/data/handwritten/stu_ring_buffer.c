/* Overwrites the oldest slot once head wraps at 4, so the last four squares remain: total is 230. */
short buf[4]; short head, i; long total;
task main() { for (i = 0; i < 10; i++) { buf[head] = i * i; head = (head + 1) % 4; } for (i = 0; i < 4; i++) total += buf[i]; }
