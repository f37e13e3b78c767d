/*
 * Plays a stereo signal into JACK ports and records stereo ports, both aligned to the
 * server's frame clock, so a host's delay is measured to the sample.
 *
 *   halcyra-jack-loop NAME PLAY.f32 RECORD_FRAMES OUT.f32 TIMEOUT_SECONDS
 *
 * PLAY.f32 and OUT.f32 are interleaved stereo 32-bit floats. The tool opens two clients,
 * NAME_play (ports out_1, out_2) and NAME_rec (ports in_1, in_2), so that the graph
 * player -> host -> recorder has no loop and adds no period of its own. It prints
 * "ready" once both are active, waits for a line on standard input (the caller connects
 * the ports meanwhile), then starts playing and recording at the same frame, a few
 * periods ahead. Sample i of OUT lines up with sample i of PLAY. When the recording is
 * complete it prints "xruns N", the server's missed cycles while playing (a capture
 * with xruns has gaps and is worth repeating), and exits 0; it exits 1 on any failure
 * or when TIMEOUT_SECONDS pass first.
 */
#include <jack/jack.h>

#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define NUM_CHANNELS 2
#define START_AHEAD_PERIODS 4
#define OPEN_ATTEMPTS 10

static float* playSamples;
static size_t playFrames;
static float* recordSamples;
static size_t recordFrames;

static jack_client_t* playClient;
static jack_client_t* recordClient;
static jack_port_t* playPorts[NUM_CHANNELS];
static jack_port_t* recordPorts[NUM_CHANNELS];

static atomic_int started;
static atomic_uint startFrame;
static atomic_size_t framesRecorded;
static atomic_int xruns;

/* Signed distance from the start frame, safe across the 32-bit wrap of the frame clock. */
static int64_t framesSinceStart (jack_nframes_t cycleFrame)
{
    return (int64_t) (int32_t) (cycleFrame - (jack_nframes_t) atomic_load (&startFrame));
}

static int playCallback (jack_nframes_t nframes, void* unused)
{
    (void) unused;
    const int64_t first = atomic_load (&started) ? framesSinceStart (jack_last_frame_time (playClient)) : INT64_MIN / 2;

    for (int ch = 0; ch < NUM_CHANNELS; ++ch)
    {
        float* out = (float*) jack_port_get_buffer (playPorts[ch], nframes);
        for (jack_nframes_t i = 0; i < nframes; ++i)
        {
            const int64_t index = first + (int64_t) i;
            out[i] = (index >= 0 && (size_t) index < playFrames) ? playSamples[(size_t) index * NUM_CHANNELS + (size_t) ch] : 0.0f;
        }
    }
    return 0;
}

static int recordCallback (jack_nframes_t nframes, void* unused)
{
    (void) unused;
    if (! atomic_load (&started))
        return 0;

    const int64_t first = framesSinceStart (jack_last_frame_time (recordClient));
    size_t highest = atomic_load (&framesRecorded);

    for (int ch = 0; ch < NUM_CHANNELS; ++ch)
    {
        const float* in = (const float*) jack_port_get_buffer (recordPorts[ch], nframes);
        for (jack_nframes_t i = 0; i < nframes; ++i)
        {
            const int64_t index = first + (int64_t) i;
            if (index >= 0 && (size_t) index < recordFrames)
            {
                recordSamples[(size_t) index * NUM_CHANNELS + (size_t) ch] = in[i];
                if ((size_t) index + 1 > highest)
                    highest = (size_t) index + 1;
            }
        }
    }
    atomic_store (&framesRecorded, highest);
    return 0;
}

static int xrunCallback (void* unused)
{
    (void) unused;
    if (atomic_load (&started))
        atomic_fetch_add (&xruns, 1);
    return 0;
}

static float* readSignal (const char* path, size_t* frames)
{
    FILE* file = fopen (path, "rb");
    if (file == NULL)
        return NULL;
    fseek (file, 0, SEEK_END);
    const long bytes = ftell (file);
    fseek (file, 0, SEEK_SET);
    const size_t frameBytes = sizeof (float) * NUM_CHANNELS;
    *frames = bytes > 0 ? (size_t) bytes / frameBytes : 0;
    float* samples = calloc (*frames * NUM_CHANNELS + 1, sizeof (float));
    if (samples != NULL && fread (samples, frameBytes, *frames, file) != *frames)
    {
        free (samples);
        samples = NULL;
    }
    fclose (file);
    return samples;
}

static double secondsNow (void)
{
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
}

static jack_client_t* openClient (const char* baseName, const char* suffix)
{
    char name[128];
    snprintf (name, sizeof name, "%s_%s", baseName, suffix);
    jack_status_t status = 0;
    /* Servers started side by side share libjack's registry; an open that races
       another server's clients fails once and then succeeds. */
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt)
    {
        jack_client_t* client = jack_client_open (name, JackNoStartServer | JackUseExactName, &status);
        if (client != NULL)
            return client;
        usleep (200000);
    }
    fprintf (stderr, "cannot open JACK client %s (status 0x%x)\n", name, (unsigned) status);
    return NULL;
}

static int registerPorts (jack_client_t* client, jack_port_t** ports, const char* prefix, unsigned long flags)
{
    for (int ch = 0; ch < NUM_CHANNELS; ++ch)
    {
        char name[32];
        snprintf (name, sizeof name, "%s_%d", prefix, ch + 1);
        ports[ch] = jack_port_register (client, name, JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        if (ports[ch] == NULL)
            return 0;
    }
    return 1;
}

static void closeClients (void)
{
    jack_deactivate (playClient);
    jack_deactivate (recordClient);
    jack_client_close (playClient);
    jack_client_close (recordClient);
}

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        fprintf (stderr, "usage: %s NAME PLAY.f32 RECORD_FRAMES OUT.f32 TIMEOUT_SECONDS\n", argv[0]);
        return 1;
    }
    const char* baseName = argv[1];
    recordFrames = (size_t) strtoul (argv[3], NULL, 10);
    const double timeoutSeconds = atof (argv[5]);
    const double deadline = secondsNow() + timeoutSeconds;

    playSamples = readSignal (argv[2], &playFrames);
    recordSamples = calloc (recordFrames * NUM_CHANNELS + 1, sizeof (float));
    if (playSamples == NULL || recordSamples == NULL || recordFrames == 0)
    {
        fprintf (stderr, "cannot read %s or allocate the recording\n", argv[2]);
        return 1;
    }

    playClient = openClient (baseName, "play");
    recordClient = openClient (baseName, "rec");
    if (playClient == NULL || recordClient == NULL)
        return 1;
    if (! registerPorts (playClient, playPorts, "out", JackPortIsOutput)
        || ! registerPorts (recordClient, recordPorts, "in", JackPortIsInput))
    {
        fprintf (stderr, "cannot register ports\n");
        return 1;
    }
    jack_set_process_callback (playClient, playCallback, NULL);
    jack_set_process_callback (recordClient, recordCallback, NULL);
    jack_set_xrun_callback (recordClient, xrunCallback, NULL);
    if (jack_activate (playClient) != 0 || jack_activate (recordClient) != 0)
    {
        fprintf (stderr, "cannot activate the clients\n");
        return 1;
    }

    printf ("ready\n");
    fflush (stdout);
    char line[64];
    if (fgets (line, sizeof line, stdin) == NULL)
    {
        /* Asked to go before playing: leave the server cleanly, since a client that just
           vanishes can hold up a synchronous server for its whole timeout. */
        fprintf (stderr, "no start line on standard input\n");
        closeClients();
        return 1;
    }

    const jack_nframes_t period = jack_get_buffer_size (playClient);
    atomic_store (&startFrame, (unsigned) (jack_frame_time (playClient) + START_AHEAD_PERIODS * period));
    atomic_store (&started, 1);

    int ok = 0;
    while (secondsNow() < deadline)
    {
        if (atomic_load (&framesRecorded) >= recordFrames)
        {
            ok = 1;
            break;
        }
        usleep (10000);
    }

    closeClients();

    if (! ok)
    {
        fprintf (stderr, "timed out after %.1f s with %zu of %zu frames recorded\n", timeoutSeconds,
                 atomic_load (&framesRecorded), recordFrames);
        return 1;
    }

    FILE* out = fopen (argv[4], "wb");
    if (out == NULL || fwrite (recordSamples, sizeof (float) * NUM_CHANNELS, recordFrames, out) != recordFrames)
    {
        fprintf (stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    fclose (out);
    printf ("xruns %d\n", atomic_load (&xruns));
    return 0;
}
