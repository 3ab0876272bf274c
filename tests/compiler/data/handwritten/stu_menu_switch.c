/* Applies a list of choices to speed: 50 goes to 30, 40, 80, and the unknown choice 9 sets 0. */
short choice[4] = {2, 1, 3, 9}; short speed = 50; short i;
task main() { for (i = 0; i < 4; i++) { switch (choice[i]) { case 1: speed += 10; break; case 2: speed -= 20; break; case 3: speed *= 2; break; default: speed = 0; } } }
