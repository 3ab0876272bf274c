/* Fills digits from the last slot backward, since n % 10 yields the lowest digit first. */
long n = 1234567; short digits[7]; short i;
task main() { for (i = 6; i >= 0; i--) { digits[i] = n % 10; n /= 10; } }
