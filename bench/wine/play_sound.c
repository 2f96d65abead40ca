// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
/* The reference under Wine: each line on standard input plays WAV\Ding.wav
   with PlaySound, as a small Windows program would; "quit" ends. */
#include <windows.h>

#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    char line[64];
    while (fgets(line, sizeof line, stdin) && strncmp(line, "quit", 4) != 0)
        PlaySoundA("WAV\\Ding.wav", NULL, SND_FILENAME | SND_ASYNC);
    return 0;
}
