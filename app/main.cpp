#include <cstdio>
int main() { std::puts("The window comes in a later step."); return 0; }
