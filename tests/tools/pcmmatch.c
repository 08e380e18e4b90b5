/* Test tool: compares a raw recording made by SDL's disk audio driver (44.1 kHz, signed 16-bit,
 * stereo) with a 16-bit PCM WAV file at 44.1 kHz (mono or stereo) played alone at a mixer
 * volume of 0 to 128, which the mixer scales as sample * volume / 128, truncated. The two are
 * lined up at their first non-zero frames. Prints the number of frames compared, the largest
 * difference of a sample from its expected value and the number of frames that differ.
 * Usage: pcmmatch <recording> <wav> <volume>. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned ReadLe(const unsigned char* p, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = value << 8 | p[i];
    return value;
}

static unsigned char* ReadAll(const char* path, long* size)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    fseek(file, 0, SEEK_END);
    *size = ftell(file);
    fseek(file, 0, SEEK_SET);
    unsigned char* data = malloc(*size > 0 ? *size : 1);
    if (data != NULL && fread(data, 1, *size, file) != (size_t)*size)
    {
        free(data);
        data = NULL;
    }
    fclose(file);
    return data;
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "usage: pcmmatch <recording> <wav> <volume>\n");
        return 2;
    }
    int volume = atoi(argv[3]);
    long recordingSize = 0, waveSize = 0;
    unsigned char* recording = ReadAll(argv[1], &recordingSize);
    unsigned char* wave = ReadAll(argv[2], &waveSize);
    if (recording == NULL || wave == NULL || waveSize < 12 || memcmp(wave, "RIFF", 4) != 0)
    {
        fprintf(stderr, "pcmmatch: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    int channels = 0;
    const unsigned char* data = NULL;
    long dataBytes = 0;
    for (long at = 12; at + 8 <= waveSize;)
    {
        long length = ReadLe(wave + at + 4, 4);
        if (memcmp(wave + at, "fmt ", 4) == 0 && length >= 16)
        {
            channels = ReadLe(wave + at + 10, 2);
            if (ReadLe(wave + at + 8, 2) != 1 ||
                ReadLe(wave + at + 12, 4) != 44100 || ReadLe(wave + at + 22, 2) != 16)
                channels = 0;
        }
        else if (memcmp(wave + at, "data", 4) == 0)
        {
            data = wave + at + 8;
            dataBytes = length < waveSize - at - 8 ? length : waveSize - at - 8;
        }
        at += 8 + length + (length & 1);
    }
    if ((channels != 1 && channels != 2) || data == NULL)
    {
        fprintf(stderr, "pcmmatch: %s is no 16-bit PCM WAV at 44100 Hz\n", argv[2]);
        return 1;
    }
    long waveFrames = dataBytes / (2 * channels);
    long recordedFrames = recordingSize / 4;
    const short* recorded = (const short*)recording;
    const short* source = (const short*)data;
    /* Both channels of the device hear a mono file alike. */
    long waveFirst = -1, recordedFirst = -1;
    for (long i = 0; i < waveFrames && waveFirst < 0; i++)
        for (int c = 0; c < 2; c++)
            if (source[i * channels + (channels == 1 ? 0 : c)] * volume / 128 != 0)
                waveFirst = i;
    for (long i = 0; i < recordedFrames && recordedFirst < 0; i++)
        if (recorded[2 * i] != 0 || recorded[2 * i + 1] != 0)
            recordedFirst = i;
    if (waveFirst < 0 || recordedFirst < 0)
    {
        printf("0 0 0\n");
        return 0;
    }
    long compared = 0, differing = 0;
    int largest = 0;
    for (long i = waveFirst; i < waveFrames; i++)
    {
        long r = recordedFirst + (i - waveFirst);
        if (r >= recordedFrames)
            break;
        int differs = 0;
        for (int c = 0; c < 2; c++)
        {
            int expected = source[i * channels + (channels == 1 ? 0 : c)] * volume / 128;
            int difference = abs(recorded[2 * r + c] - expected);
            if (difference > largest)
                largest = difference;
            if (difference != 0)
                differs = 1;
        }
        compared++;
        differing += differs;
    }
    printf("%ld %d %ld\n", compared, largest, differing);
    free(recording);
    free(wave);
    return 0;
}
