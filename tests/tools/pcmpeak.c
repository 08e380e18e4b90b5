/* Test tool: prints the peak level (0 to 1) of a raw recording made by SDL's disk audio driver
 * (signed 16-bit samples), then the number of samples that sit at full scale (32767 or
 * -32768), where the mixer clipped. Usage: pcmpeak <file>. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: pcmpeak <file>\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL)
    {
        fprintf(stderr, "pcmpeak: cannot open %s\n", argv[1]);
        return 1;
    }
    short buffer[4096];
    size_t n;
    long full = 0;
    int peak = 0;
    while ((n = fread(buffer, sizeof(short), 4096, file)) > 0)
    {
        for (size_t i = 0; i < n; ++i)
        {
            int v = abs((int)buffer[i]);
            if (v > peak)
                peak = v;
            if (buffer[i] == 32767 || buffer[i] == -32768)
                full++;
        }
    }
    fclose(file);
    printf("%.6f %ld\n", peak / 32768.0, full);
    return 0;
}
