/* Accumulates a sum modulo 256 and an xor over six bytes, ending at 0xBA and 0xB8. */
unsigned byte msg[6] = {0x12, 0xFE, 0x80, 0x7F, 0x01, 0xAA}; unsigned byte sum; unsigned byte x; short i;
task main() { for (i = 0; i < 6; i++) { sum += msg[i]; x ^= msg[i]; } }
