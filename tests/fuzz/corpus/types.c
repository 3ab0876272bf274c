/* Feeds enums, structs, arrays, casts and tasks to the compiler; the leading '2' (50 % 3 = 2)
   picks TETRIX, and the odd '1' turns system definitions on. */
21typedef enum { red, green = 5, blue } tColour;
enum { kOne = 1, kTwo = 2 };
typedef struct { int x; long y; float f; } tPoint;
typedef int tCount;
tPoint points[4];
tColour colour = blue;
string strName = "robot";
const float kPi = 3.14159;
unsigned short nFlags = 0x7F;
tCount Count(tColour c) { return c == red ? 1 : (int)c << 2; }
task helper() { points[1].x = sizeof(tPoint); }
task main()
{
  long big = 2147483647;
  big = big / 3 % 7 ^ 0xFF;
  colour = green;
  StartTask(helper);
  points[0].f = kPi * -2.5;
  nFlags = ~nFlags & 3 | (nFlags >> 1);
  strName = "a";
}
