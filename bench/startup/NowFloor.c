/* The floor of `qarlin-cli now`: reads each channel file (*.txt) of a week folder with read(2),
 * finds the day's heading and prints the row on the air at the given time, nothing else.
 *   qarlin-bench-now-floor FOLDER DAY-HEADING HH:MM
 * e.g. qarlin-bench-now-floor programs/2011-4-11 "2011年4月13日" 19:30 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 20];

/* The whole file into buffer, NUL-terminated; its length or -1. */
static long readFile(const char* path) {
    const int fd = open(path, O_RDONLY);
    long length = 0;
    if (fd < 0)
        return -1;
    for (;;) {
        const ssize_t got = read(fd, buffer + length, sizeof buffer - 1 - (size_t)length);
        if (got <= 0)
            break;
        length += got;
    }
    close(fd);
    buffer[length] = '\0';
    return length;
}

static int isRow(const char* line) {
    return line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' && line[2] == ':';
}

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const char* heading = argv[2];
    const char* now = argv[3];
    int answered = 0;
    DIR* folder = opendir(argv[1]);
    if (folder == NULL)
        return 1;
    for (const struct dirent* entry = readdir(folder); entry != NULL; entry = readdir(folder)) {
        const size_t nameLength = strlen(entry->d_name);
        char path[4096];
        if (nameLength < 4 || strcmp(entry->d_name + nameLength - 4, ".txt") != 0)
            continue;
        snprintf(path, sizeof path, "%s/%s", argv[1], entry->d_name);
        if (readFile(path) < 0)
            continue;
        char* line = strstr(buffer, heading);
        const char* onAir = NULL;
        const char* last = NULL;
        if (line != NULL)
            line = strchr(line, '\n');
        while (line != NULL) {
            char* end = strchr(++line, '\n');
            if (end != NULL)
                *end = '\0';
            if (strstr(line, "\xe6\x98\x9f\xe6\x9c\x9f") != NULL)
                break; /* the next day's heading ("星期") */
            if (isRow(line)) {
                /* Rows after midnight close the day; they start after any time of it. */
                if (last != NULL && strncmp(line, last, 5) < 0)
                    break;
                last = line;
                if (strncmp(line, now, 5) <= 0)
                    onAir = line;
            }
            line = end;
        }
        if (onAir != NULL) {
            printf("%.*s %s\n", (int)(nameLength - 4), entry->d_name, onAir);
            ++answered;
        }
    }
    closedir(folder);
    return answered > 0 ? 0 : 1;
}
