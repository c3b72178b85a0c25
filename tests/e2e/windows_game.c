// The game's kind, for the end-to-end tests: a Windows GUI program with a window titled
// "Kwastgame", which notes in its working folder where it started and with how many arguments.
// Built by the tests with x86_64-w64-mingw32-gcc and run through wine.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)previous;
    (void)commandLine;
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    FILE *runs = fopen("game-runs", "ab"); // "\n" as written, no "\r\n"
    if (runs != NULL) {
        fprintf(runs, "started in %s with %d arguments\n", folder, __argc - 1);
        fclose(runs);
    }
    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "Kwastgame";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("Kwastgame", "Kwastgame", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 400, 300, NULL, NULL, instance, NULL);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
