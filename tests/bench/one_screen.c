/* The start-up benchmark's reference: the least a terminal program does to
   show one screen. It reads the terminal's description with libtinfo, clears
   the page and writes 25 rows of 80 characters, each placed by cup. */
#include <curses.h>
#include <stdio.h>
#include <term.h>

int main(void) {
    int error = 0;
    if (setupterm(NULL, 1, &error) != OK)
        return 1;
    putp(tigetstr("clear"));
    for (int row = 0; row < 25; ++row) {
        putp(tparm(tigetstr("cup"), row, 0));
        for (int column = 0; column < 80; ++column) putchar('.');
    }
    fflush(stdout);
    return 0;
}
