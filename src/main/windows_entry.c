/* Windows starts a program that opens no console at wWinMain. The game's one entry point is
   main, so this hands over to it, with the command line split as Windows splits it and each
   argument in UTF-8. Written in C, where a program may call its own main. */
#include <windows.h>
/* shellapi.h needs windows.h first. */
#include <shellapi.h>
#include <io.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv);

/* A windowed program has no console of its own, so what --help, --version and --verify print
   would go nowhere. Started with options from a console, it prints into that one; output
   already sent elsewhere (a file, a pipe) stays where it goes. */
static void PrintToTheConsoleItWasStartedFrom(void) {
    const int outMissing = (intptr_t)_get_osfhandle(1) < 0;
    const int errMissing = (intptr_t)_get_osfhandle(2) < 0;
    if ((!outMissing && !errMissing) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (outMissing) (void)freopen("CONOUT$", "w", stdout);
    if (errMissing) (void)freopen("CONOUT$", "w", stderr);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    int argc = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    char** argv = wide ? calloc((size_t)argc + 1, sizeof *argv) : NULL;
    if (!argv) {
        static char* none[] = {NULL};
        if (wide) LocalFree(wide);
        return main(0, none);
    }
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, NULL, 0, NULL, NULL);
        argv[i] = calloc(size > 0 ? (size_t)size : 1, 1);
        if (argv[i] && size > 0) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argv[i], size, NULL, NULL);
        }
    }
    LocalFree(wide);
    if (argc > 1) PrintToTheConsoleItWasStartedFrom();
    const int status = main(argc, argv);
    for (int i = 0; i < argc; ++i)
        free(argv[i]);
    free(argv);
    return status;
}
