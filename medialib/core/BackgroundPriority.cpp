/*
 * Sets the calling thread's scheduling policy to batch and its nice value to 19.
 */
#include "core/BackgroundPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void enterBackgroundPriority() {
  const sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}
