/* Test tool: finds the longest stretch of digital silence (every channel exactly 0) between the
 * first and the last sound of a raw recording made by SDL's disk audio driver (44.1 kHz, signed
 * 16-bit, stereo), where a change of music track shows as a gap. Prints the gap's length in
 * milliseconds, where it starts in seconds, and how many seconds lie between the first and the
 * last sound. Usage: pcmsilence <file>. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: pcmsilence <file>\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL)
    {
        fprintf(stderr, "pcmsilence: cannot open %s\n", argv[1]);
        return 1;
    }
    short frame[2];
    long index = 0;
    long first = -1, last = -1;
    long runStart = 0, longest = 0, longestStart = 0;
    /* A run only counts once sound follows it, so the silence after the last sound is not one. */
    while (fread(frame, sizeof(short), 2, file) == 2)
    {
        if (frame[0] != 0 || frame[1] != 0)
        {
            if (first < 0)
                first = index;
            else if (index - runStart > longest)
            {
                longest = index - runStart;
                longestStart = runStart;
            }
            last = index;
            runStart = index + 1;
        }
        index++;
    }
    fclose(file);
    if (first < 0)
    {
        printf("0 0 0\n");
        return 0;
    }
    printf("%.2f %.3f %.3f\n", longest * 1000.0 / 44100, longestStart / 44100.0,
           (last - first) / 44100.0);
    return 0;
}
