/* Windows starts a program that opens no console at wWinMain. The game's one entry point is
   main, so this only hands over to it; the game takes no arguments. Written in C, where a
   program may call its own main. */
#include <windows.h>

int main(void);

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return main();
}
