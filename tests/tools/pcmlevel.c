/* Test tool: prints the RMS level (0 to 1) of the last N seconds of a raw recording made by
 * SDL's disk audio driver (44.1 kHz, signed 16-bit, stereo). Usage: pcmlevel <file> <seconds>. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: pcmlevel <file> <seconds>\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL)
    {
        printf("0\n");
        return 0;
    }
    long frames = (long)(atof(argv[2]) * 44100);
    long bytes = frames * 4;
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    long start = size - bytes;
    if (start < 0)
        start = 0;
    start -= start % 4;
    fseek(file, start, SEEK_SET);
    double sum = 0;
    long count = 0;
    short sample[2];
    while (fread(sample, sizeof(short), 2, file) == 2)
    {
        sum += (double)sample[0] * sample[0] + (double)sample[1] * sample[1];
        count += 2;
    }
    fclose(file);
    printf("%.6f\n", count > 0 ? sqrt(sum / count) / 32768.0 : 0.0);
    return 0;
}
