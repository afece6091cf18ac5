/* Loaded with LD_PRELOAD into a program that plays through ALSA's "null" device, which takes
   every write at once: each write returns only when the audio before it would have been played,
   so the program's audio thread runs at the pace of a sound card on a machine that has none. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <time.h>

static struct timespec start;
static unsigned long long framesWritten;
static snd_pcm_t* paced;
static unsigned int pacedRate;

static unsigned int rateOf (snd_pcm_t* pcm)
{
    snd_pcm_hw_params_t* params;
    unsigned int rate = 0;
    snd_pcm_hw_params_alloca (&params);

    if (snd_pcm_hw_params_current (pcm, params) < 0 || snd_pcm_hw_params_get_rate (params, &rate, NULL) < 0)
        return 48000;

    return rate > 0 ? rate : 48000;
}

/* Waits until the frames written before this write have been played since the first write. The
   rate is read once per device: asking ALSA at every write would add its own cost to the
   measured program's audio thread. */
static void pace (snd_pcm_t* pcm, snd_pcm_sframes_t done)
{
    if (pcm != paced)
    {
        paced = pcm;
        pacedRate = rateOf (pcm);
        framesWritten = 0;
        clock_gettime (CLOCK_MONOTONIC, &start);
    }

    const unsigned long long ns = framesWritten * 1000000000ull / pacedRate;
    struct timespec due = start;
    due.tv_sec += (time_t) (ns / 1000000000ull);
    due.tv_nsec += (long) (ns % 1000000000ull);

    if (due.tv_nsec >= 1000000000L)
    {
        due.tv_sec += 1;
        due.tv_nsec -= 1000000000L;
    }

    clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);

    if (done > 0)
        framesWritten += (unsigned long long) done;
}

snd_pcm_sframes_t snd_pcm_writei (snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size)
{
    static snd_pcm_sframes_t (*real) (snd_pcm_t*, const void*, snd_pcm_uframes_t);

    if (real == NULL)
        real = (snd_pcm_sframes_t (*) (snd_pcm_t*, const void*, snd_pcm_uframes_t)) dlsym (RTLD_NEXT, "snd_pcm_writei");

    const snd_pcm_sframes_t done = real (pcm, buffer, size);
    pace (pcm, done);
    return done;
}

snd_pcm_sframes_t snd_pcm_writen (snd_pcm_t* pcm, void** buffers, snd_pcm_uframes_t size)
{
    static snd_pcm_sframes_t (*real) (snd_pcm_t*, void**, snd_pcm_uframes_t);

    if (real == NULL)
        real = (snd_pcm_sframes_t (*) (snd_pcm_t*, void**, snd_pcm_uframes_t)) dlsym (RTLD_NEXT, "snd_pcm_writen");

    const snd_pcm_sframes_t done = real (pcm, buffers, size);
    pace (pcm, done);
    return done;
}
