/* Times whole starts of two programs, in turn (A B A B ...), each from fork
   to its exit, its input /dev/null and its output this process's terminal.
   Prints each program's median and quartiles and the ratio of the medians:
   taken in turn and by the median, the figures hold while the machine's speed
   drifts and now and then a run is held up.

       startup_runs RUNS PROGRAM_A PROGRAM_B */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_microseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static double one_start(const char* program) {
    const double start = now_microseconds();
    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, STDIN_FILENO);
        execl(program, program, (char*)NULL);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "startup_runs: %s did not end with status 0\n", program);
        exit(1);
    }
    return now_microseconds() - start;
}

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double at_fraction(const double* sorted, int n, double fraction) {
    return sorted[(int)(fraction * (n - 1) + 0.5)];
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: startup_runs RUNS PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    double* a = malloc(sizeof(double) * runs);
    double* b = malloc(sizeof(double) * runs);
    for (int k = 0; k < 5; ++k) {
        one_start(argv[2]);
        one_start(argv[3]);
    } /* warm-up */
    for (int k = 0; k < runs; ++k) {
        a[k] = one_start(argv[2]);
        b[k] = one_start(argv[3]);
    }
    qsort(a, runs, sizeof(double), by_value);
    qsort(b, runs, sizeof(double), by_value);
    fprintf(stderr, "%.0f %.0f %.0f %.0f %.0f %.0f %.3f\n", at_fraction(a, runs, 0.25),
            at_fraction(a, runs, 0.5), at_fraction(a, runs, 0.75), at_fraction(b, runs, 0.25),
            at_fraction(b, runs, 0.5), at_fraction(b, runs, 0.75),
            at_fraction(a, runs, 0.5) / at_fraction(b, runs, 0.5));
    return 0;
}
