/* Shared global that ceiling.c increments; a rename here must be matched there. */
int nCount;
