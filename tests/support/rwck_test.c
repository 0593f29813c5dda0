/* A card-reader library for the devices test, driven by the environment:
 *   RWCK_TEST_LOG          file to which every call appends its arguments, one line a call
 *   RWCK_TEST_CARD         the card number GetICCardNO answers; unset: no card (result 5)
 *   RWCK_TEST_MAKE_RESULT  the result of MakeCard (default 0)
 * Built with RWCK_BARE it exports neither function. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

#ifndef RWCK_BARE

static char card[64];

/* The answer lives in the library; wipe it when the library is unloaded, so a
 * caller that reads it too late sees nothing. */
__attribute__((destructor)) static void wipe(void)
{
    memset(card, 0, sizeof card);
}

static void note(const char *line)
{
    const char *path = getenv("RWCK_TEST_LOG");
    FILE *log = path ? fopen(path, "a") : NULL;
    if (!log) return;
    fputs(line, log);
    fputc('\n', log);
    fclose(log);
}

EXPORT int GetICCardNO(int port, int rate, char *key, char **cardNo, int *state, int *kind)
{
    char line[256];
    const char *answer = getenv("RWCK_TEST_CARD");
    snprintf(line, sizeof line, "GetICCardNO|%d|%d|%s", port, rate, key);
    note(line);
    *state = 1;
    *kind = 1;
    if (!answer) return 5;
    snprintf(card, sizeof card, "%s", answer);
    *cardNo = card;
    return 0;
}

EXPORT int MakeCard(char *cardNo, int port, int rate, char *currentKey, char *newKey, char *mode)
{
    char line[256];
    const char *result = getenv("RWCK_TEST_MAKE_RESULT");
    snprintf(line, sizeof line, "MakeCard|%s|%d|%d|%s|%s|%s", cardNo, port, rate, currentKey, newKey, mode);
    note(line);
    return result ? atoi(result) : 0;
}

#else

EXPORT int rwck_bare(void)
{
    return 0;
}

#endif
