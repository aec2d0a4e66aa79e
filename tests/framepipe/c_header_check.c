/* The public header as a C host includes it: this file only compiles if it is valid C, and the test
 * calls through it to prove the C names link. */
#include "framepipe/framepipe.h"

const char* framepipeCommitHashSeenFromC(void);

const char* framepipeCommitHashSeenFromC(void) {
    return tq_get_commit_hash();
}
