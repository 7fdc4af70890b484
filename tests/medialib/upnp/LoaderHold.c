/* A library whose loading keeps the dynamic loader busy until the loading
 * process says so: resolving its one indirect function (done while the
 * loader relocates it, holding its locks) reads one byte from descriptor
 * LOADER_HOLD_FD. Without that descriptor it loads at once.
 * Raw system calls only: nothing else is bound while it is relocated. */
#define LOADER_HOLD_FD 987

static long rawRead(long fd, void* buffer, long size) {
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(0L /* read */), "D"(fd), "S"(buffer), "d"(size)
                   : "rcx", "r11", "memory");
  return result;
}

static int held(void) { return 1; }

static int (*resolveHeld(void))(void) {
  char byte;
  rawRead(LOADER_HOLD_FD, &byte, 1);
  return held;
}

int loaderHeld(void) __attribute__((ifunc("resolveHeld")));

/* Taken at load time, so the function is resolved while loading. */
int (*const loaderHeldAddress)(void) = loaderHeld;
