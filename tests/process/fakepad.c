/* A copy of the team's shared test tool fakepad (../shared/tools/fakepad), kept here so that a
 * clone of the project can build it: the gamepad process test preloads it into the real game. */
/* fakepad.c - LD_PRELOAD shim that shows fake joysticks to SFML's Linux joystick code.
 *
 * SFML (2.5 and 3.x) finds joysticks through libudev (enumerate + monitor), then
 * open()s /dev/input/jsN, asks it with ioctl(JSIOCG*) and read()s struct js_event.
 * This shim replaces the libudev calls with a fake udev world holding up to 8 pads,
 * and serves open/ioctl/read/close of their /dev/input/jsN nodes from pipes.
 * Pad state is driven at run time by lines appended to the file $FAKEPAD_CTL.
 * See README.md for the environment variables and the control syntax.
 *
 * Build: gcc -shared -fPIC -O2 -o fakepad.so fakepad.c -ldl -lpthread
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAXPADS 8
#define MAXFDS 32
#define MAXQ 256
/* udev_device_new_from_syspath() reads the pad number straight after this prefix, so syspaths must
   be built as prefix, number, then a non-digit. */
#define SYSPREFIX "/sys/devices/virtual/fakepad/pad"

struct udev; struct udev_device; struct udev_enumerate; struct udev_monitor; struct udev_list_entry;

/* ---- the fake udev world: every object SFML gets from us lives inside W ---- */
struct fdev { int pad; const char *action; int parent; };
/* One list node per pad slot, so a scan needs no allocation; a null next ends the list. */
struct fentry { struct fentry *next; int pad; };
/* One configured pad, plugged or not. The strings are filled once by init(), so pointers to them
   handed to the caller stay valid for the life of the process. */
struct pad {
    char name[128], devnode[32], syspath[64], vid[8], pid[8];
    /* gen goes up at each plug-in, and a handle remembers the value it was opened under. A handle
       opened at gen 0 therefore stays dead after unplug and plug, when the pad is at gen 1. */
    int naxes, nbuttons, plugged; unsigned gen;
    unsigned char axmap[ABS_CNT];
    /* Last known state, in js axis and button numbers rather than input codes. open_pad() replays
       it to each new handle. */
    int axis[ABS_CNT], button[KEY_MAX - BTN_MISC + 1];
    /* Four views of the same pad: the enumerated device, the two the monitor reports with their
       action, and the USB parent that carries the sysattrs. */
    struct fdev dev, dev_add, dev_remove, parent;
};
static struct {
    /* Only the addresses of these three are used, as handles that IS_FAKE recognises. */
    char ctx, mon, en;                      /* fake udev, udev_monitor, udev_enumerate */
    struct fentry entries[MAXPADS], *head;  /* the enumerate's list */
    struct pad pads[MAXPADS];
} W;
/* npads counts configured pads, including unplugged ones. curpad is the pad that button and axis
   lines, and plug or unplug without a number, apply to. */
static int npads, curpad, debug;
/* Each queued hotplug event puts one byte in this pipe, so a caller can poll the read end as it
   would a real monitor's descriptor. */
static int mon_pipe[2] = {-1, -1}, mon_enabled;
/* Ring buffer: qhead is the oldest event and the next free slot is (qhead + qlen) % MAXQ. With
   qhead 255 and qlen 2, the next event goes to slot 1. */
static struct fdev *queue[MAXQ]; static int qhead, qlen;
/* The first nfds slots are in use, without gaps. fd is the read end the caller holds, wfd our
   write end, or -1 once the pad was pulled out, and gen the pad's generation at opening. */
static struct { int fd, wfd, pad; unsigned gen; } fds[MAXFDS];
static volatile int nfds;                  /* fast path: no fake fd open -> pass through */
/* Held wherever fds, the queue and, after init(), pad state change. It is not recursive, so code
   holding it must not call this file's own open, close, read or ioctl on paths that lock it. */
static pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
static pthread_once_t once = PTHREAD_ONCE_INIT;

/* Tells our handles from real libudev ones by address: whatever points inside W is ours. A null
   pointer is not, and goes on to the real function. */
#define IS_FAKE(p) ((const char *)(p) >= (const char *)&W && (const char *)(p) < (const char *)(&W + 1))
#define TRACE(...) do { if (debug) fprintf(stderr, "fakepad: " __VA_ARGS__); } while (0)
/* Declares a static pointer in the calling function and fills it on first use with the next
   definition of the symbol after this library. It stays null when nothing else defines the symbol,
   which does not matter to the fake branches, as they never call it. */
#define REAL(ret, name, args) static ret (*real_##name) args; \
    if (!real_##name && (real_##name = (ret (*) args)dlsym(RTLD_NEXT, #name))) TRACE("first call of %s\n", __func__)

/* The pad's own variable wins over the shared one, and that over the default: for pad 1 and NAME
   it tries FAKEPAD1_NAME, then FAKEPAD_NAME. Callers pass -1 for settings that belong to no pad. A
   variable set to an empty string counts as set. */
static const char *env(int i, const char *key, const char *def) {
    char k[64]; const char *v;
    snprintf(k, sizeof k, "FAKEPAD%d_%s", i, key);
    if ((v = getenv(k))) return v;
    snprintf(k, sizeof k, "FAKEPAD_%s", key);
    return (v = getenv(k)) ? v : def;
}

static void ctl_poll(void);
static void *control_thread(void *arg);
/* Runs at load time, so tracing is settled before init(), which waits for the first use of udev or
   of a joystick node. */
__attribute__((constructor)) static void early(void) { debug = atoi(env(-1, "DEBUG", "0")); }

/* Runs once, through pthread_once. Both udev_new() and fake_node() trigger it, since either may
   come first. */
static void init(void) {
    static const unsigned char defmap[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y,
                                           ABS_THROTTLE, ABS_RUDDER, ABS_WHEEL, ABS_GAS, ABS_BRAKE};
    npads = atoi(env(-1, "COUNT", "1"));
    if (npads < 0) npads = 0;
    if (npads > MAXPADS) npads = MAXPADS;
    for (int i = 0; i < npads; i++) {
        struct pad *p = &W.pads[i];
        snprintf(p->name, sizeof p->name, "%s", env(i, "NAME", "Microsoft X-Box 360 pad"));
        snprintf(p->devnode, sizeof p->devnode, "/dev/input/js%d", i);
        snprintf(p->syspath, sizeof p->syspath, SYSPREFIX "%d/js%d", i, i);
        /* Base 0 accepts hex or decimal. The result is four hex digits without a prefix, as udev
           reports ids: "0x045e" becomes "045e". The mask keeps it at four digits. */
        snprintf(p->vid, sizeof p->vid, "%04lx", strtoul(env(i, "VENDOR", "0x045e"), NULL, 0) & 0xffff);
        snprintf(p->pid, sizeof p->pid, "%04lx", strtoul(env(i, "PRODUCT", "0x028e"), NULL, 0) & 0xffff);
        p->naxes = atoi(env(i, "AXES", "8"));
        p->nbuttons = atoi(env(i, "BUTTONS", "11"));
        /* A count out of range falls back to all 13 axes of defmap, not to the default of 8:
           AXES=20 gives 13. */
        if (p->naxes < 0 || p->naxes > (int)sizeof defmap) p->naxes = sizeof defmap;
        if (p->nbuttons < 0 || p->nbuttons > KEY_MAX - BTN_MISC + 1) p->nbuttons = 11;
        memcpy(p->axmap, defmap, sizeof defmap);
        const char *m = env(i, "AXMAP", NULL);          /* e.g. "0,1,2,3,4,5,16,17" */
        /* Each number replaces one entry and the single character after it is skipped as
           separator. "0,1,16" sets entries 0 to 2 and leaves the others as defmap had them. */
        for (int a = 0; m && *m && a < ABS_CNT; a++) { char *e; p->axmap[a] = strtoul(m, &e, 0); m = *e ? e + 1 : e; }
        p->plugged = atoi(env(i, "PLUGGED", "1"));
        p->dev = (struct fdev){i, NULL, 0};
        p->dev_add = (struct fdev){i, "add", 0};
        p->dev_remove = (struct fdev){i, "remove", 0};
        p->parent = (struct fdev){i, NULL, 1};
    }
    /* Non-blocking, so that udev_monitor_receive_device() returns at once when nothing is queued. */
    pipe2(mon_pipe, O_NONBLOCK | O_CLOEXEC);
    pthread_t t; pthread_attr_t at;
    pthread_attr_init(&at); pthread_attr_setdetachstate(&at, PTHREAD_CREATE_DETACHED);
    if (getenv("FAKEPAD_CTL")) {
        /* No monitor is enabled yet, so a plug or unplug line applied here changes the starting
           state without queueing an event. The thread starts after this call, so ctl_poll()'s
           static buffer is never used by two threads at once. */
        ctl_poll();                                 /* lines written before start apply before any use */
        pthread_create(&t, &at, control_thread, NULL);
    }
    TRACE("%d pad(s), control file %s\n", npads, getenv("FAKEPAD_CTL") ? getenv("FAKEPAD_CTL") : "(none)");
}

/* ---- pad state changes (called with mu held) ---- */
/* The time stamp of a joystick event: milliseconds on the monotonic clock. */
static unsigned now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (unsigned)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}
/* Writes a copy of the event to each open handle of the pad, or to a single slot when only is not
   -1. An event is far smaller than PIPE_BUF, so a write puts in all of it or nothing, and a reader
   never meets half an event. */
static void send_event(int pad, int only, int type, int number, int value) { /* only: one fds[] slot, or -1 */
    struct js_event ev = {now_ms(), (short)value, (unsigned char)type, (unsigned char)number};
    for (int i = 0; i < nfds; i++)
        if (fds[i].pad == pad && (only < 0 || only == i) && fds[i].wfd >= 0 && write(fds[i].wfd, &ev, sizeof ev) < 0) {
            /* pipe full (nobody reads): drop the event */
        }
}
/* Setting the state the pad already has does nothing, so repeated plug lines queue no second event
   and do not kill open handles. */
static void hotplug(int pad, int plugged) {
    REAL(int, close, (int));                   /* not our close(): it would take mu again */
    struct pad *p = &W.pads[pad];
    if (p->plugged == plugged) return;
    p->plugged = plugged;
    if (plugged) p->gen++;
    else {                                      /* pulled out: back to rest; old handles read ENODEV, poll HUP */
        memset(p->axis, 0, sizeof p->axis); memset(p->button, 0, sizeof p->button);
        /* Closing the write end wakes a reader blocked in read(), which then sees end of file. The
           slot stays until the caller closes its own end. */
        for (int i = 0; i < nfds; i++)
            if (fds[i].pad == pad && fds[i].wfd >= 0) { real_close(fds[i].wfd); fds[i].wfd = -1; }
    }
    /* Before a monitor is enabled there is nobody to tell; the next scan shows the new state
       anyway. With a full queue the event is dropped but the state change stands. */
    if (mon_enabled && qlen < MAXQ) {
        queue[(qhead + qlen++) % MAXQ] = plugged ? &p->dev_add : &p->dev_remove;
        if (write(mon_pipe[1], "x", 1) < 0) { /* cannot happen below MAXQ */ }
    }
}
/* Names for axis lines in the control file. Wheel, gas and brake have none here and are reached by
   number. */
static const struct { const char *name; int code; } axnames[] = {
    {"x", ABS_X}, {"y", ABS_Y}, {"z", ABS_Z}, {"rx", ABS_RX}, {"ry", ABS_RY}, {"rz", ABS_RZ},
    {"hat0x", ABS_HAT0X}, {"hat0y", ABS_HAT0Y}, {"throttle", ABS_THROTTLE}, {"rudder", ABS_RUDDER}};
/* Turns a number or a name, in either case, into a js axis number. "hat0x" gives 6 with the
   default map, because axmap[6] is ABS_HAT0X. Returns -1 when the pad lacks the named axis; a
   plain number is not checked here, so the caller must check its range. */
static int axis_index(struct pad *p, const char *s) {
    char *e; long n = strtol(s, &e, 0);
    if (*s && !*e) return n;
    for (size_t k = 0; k < sizeof axnames / sizeof *axnames; k++)
        if (!strcasecmp(s, axnames[k].name))
            for (int a = 0; a < p->naxes; a++) if (p->axmap[a] == axnames[k].code) return a;
    return -1;
}
/* Applies one control line, with its newline already removed. "pad 1", "plug", "button 0 1" in
   turn select pad 1, plug it in and press its button 0. Needs mu held. */
static void command(char *line) {
    char cmd[16] = "", arg[32] = ""; int n, val = 0;
    /* n tells how many fields were there, which separates "plug" (1, meaning the current pad) from
       "plug 0" (2). The widths keep long words inside the buffers. */
    n = sscanf(line, " %15s %31s %d", cmd, arg, &val);
    if (n < 1 || cmd[0] == '#') return;
    int num = n >= 2 ? atoi(arg) : curpad;
    struct pad *p = &W.pads[curpad];
    if (!strcmp(cmd, "pad") && n >= 2 && num >= 0 && num < npads) curpad = num;
    else if ((!strcmp(cmd, "plug") || !strcmp(cmd, "unplug")) && num >= 0 && num < npads) hotplug(num, cmd[0] == 'p');
    else if (!strcmp(cmd, "button") && n == 3 && num >= 0 && num < p->nbuttons) {
        /* Stored even while the pad is unplugged: plugging in does not clear the state, so the
           next open reports it. */
        p->button[num] = val != 0;
        if (p->plugged) send_event(curpad, -1, JS_EVENT_BUTTON, num, val != 0);
    } else if (!strcmp(cmd, "axis") && n == 3 && (num = axis_index(p, arg)) >= 0 && num < p->naxes) {
        /* Clamped to the symmetric joystick range, which also makes the cast to short in
           send_event() lossless: -40000 becomes -32767. */
        p->axis[num] = val < -32767 ? -32767 : val > 32767 ? 32767 : val;
        if (p->plugged) send_event(curpad, -1, JS_EVENT_AXIS, num, p->axis[num]);
    } else { fprintf(stderr, "fakepad: ignored control line: %s\n", line); return; }
    TRACE("applied: %s\n", line);
}
static void ctl_poll(void) {                    /* apply the complete lines added since last time */
    /* buf holds the len bytes of a line still lacking its newline; off counts the bytes read from
       the file so far. */
    static char buf[4096]; static size_t len; static off_t off; static int fd = -1;
    struct stat st; ssize_t got;
    /* The file need not exist yet; each look tries again until it opens. */
    if (fd < 0 && (fd = open(getenv("FAKEPAD_CTL"), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) return;
    /* A file shorter than what was already read has been rewritten, so reading starts over and the
       partial line is forgotten. The check is for regular files, as a FIFO has no meaningful size. */
    if (!fstat(fd, &st) && S_ISREG(st.st_mode) && st.st_size < off) off = lseek(fd, 0, SEEK_SET), len = 0; /* truncated */
    /* One byte is kept free for the terminator that strchr() relies on. This is the shim's own
       read(), which may take mu, so mu is locked only after it returns. */
    while ((got = read(fd, buf + len, sizeof buf - 1 - len)) > 0) {
        off += got; len += got; buf[len] = 0;
        char *nl, *start = buf;
        pthread_mutex_lock(&mu);
        while ((nl = strchr(start, '\n'))) { *nl = 0; command(start); start = nl + 1; }
        pthread_mutex_unlock(&mu);
        /* Moves the unfinished rest to the front: after "plug 1\nbut", 7 of 10 bytes are used up
           and "but" waits for the next read. */
        len -= start - buf; memmove(buf, start, len);
        /* A full buffer would leave room for 0 bytes, and reading would stand still for good. */
        if (len == sizeof buf - 1) len = 0;          /* overlong line: drop it */
    }
}
static void *control_thread(void *arg) {
    /* Looks at the control file every 2 ms: a test's line takes effect within a frame. */
    const struct timespec between_looks = {0, 2000000};
    for (;; nanosleep(&between_looks, NULL)) ctl_poll();
    return arg;
}

/* ---- libudev ---- */
struct udev *udev_new(void) {
    pthread_once(&once, init);
    TRACE("udev_new\n");
    return (struct udev *)&W.ctx;
}
/* Fake objects are static and not counted: ref returns the same pointer and the unref functions
   return NULL, freeing nothing. */
struct udev *udev_ref(struct udev *u) {
    REAL(struct udev *, udev_ref, (struct udev *));
    return IS_FAKE(u) ? u : real_udev_ref(u);
}
struct udev *udev_unref(struct udev *u) {
    REAL(struct udev *, udev_unref, (struct udev *));
    return IS_FAKE(u) ? NULL : real_udev_unref(u);
}
/* All callers share one enumerate, so a new scan rebuilds the list that an earlier one returned. */
struct udev_enumerate *udev_enumerate_new(struct udev *u) {
    REAL(struct udev_enumerate *, udev_enumerate_new, (struct udev *));
    return IS_FAKE(u) ? (struct udev_enumerate *)&W.en : real_udev_enumerate_new(u);
}
/* The filter can be ignored because the fake world holds nothing but joysticks. */
int udev_enumerate_add_match_subsystem(struct udev_enumerate *e, const char *s) {
    REAL(int, udev_enumerate_add_match_subsystem, (struct udev_enumerate *, const char *));
    return IS_FAKE(e) ? 0 : real_udev_enumerate_add_match_subsystem(e, s);
}
int udev_enumerate_scan_devices(struct udev_enumerate *e) {
    REAL(int, udev_enumerate_scan_devices, (struct udev_enumerate *));
    if (!IS_FAKE(e)) return real_udev_enumerate_scan_devices(e);
    struct fentry *last = NULL;
    pthread_mutex_lock(&mu);
    /* Going backwards lets each node point at the one made before it, so the list comes out in
       ascending order. With pads 0 and 2 plugged, the head is 0, its next is 2, and that one's
       next is null. */
    for (int i = npads - 1; i >= 0; i--)
        if (W.pads[i].plugged) { W.entries[i] = (struct fentry){last, i}; last = &W.entries[i]; }
    W.head = last;
    pthread_mutex_unlock(&mu);
    TRACE("udev_enumerate_scan_devices\n");
    return 0;
}
struct udev_list_entry *udev_enumerate_get_list_entry(struct udev_enumerate *e) {
    REAL(struct udev_list_entry *, udev_enumerate_get_list_entry, (struct udev_enumerate *));
    return IS_FAKE(e) ? (struct udev_list_entry *)W.head : real_udev_enumerate_get_list_entry(e);
}
struct udev_enumerate *udev_enumerate_unref(struct udev_enumerate *e) {
    REAL(struct udev_enumerate *, udev_enumerate_unref, (struct udev_enumerate *));
    return IS_FAKE(e) ? NULL : real_udev_enumerate_unref(e);
}
struct udev_list_entry *udev_list_entry_get_next(struct udev_list_entry *l) {
    REAL(struct udev_list_entry *, udev_list_entry_get_next, (struct udev_list_entry *));
    return IS_FAKE(l) ? (struct udev_list_entry *)((struct fentry *)l)->next : real_udev_list_entry_get_next(l);
}
const char *udev_list_entry_get_name(struct udev_list_entry *l) {
    REAL(const char *, udev_list_entry_get_name, (struct udev_list_entry *));
    return IS_FAKE(l) ? W.pads[((struct fentry *)l)->pad].syspath : real_udev_list_entry_get_name(l);
}
struct udev_device *udev_device_new_from_syspath(struct udev *u, const char *syspath) {
    REAL(struct udev_device *, udev_device_new_from_syspath, (struct udev *, const char *));
    if (!IS_FAKE(u)) return real_udev_device_new_from_syspath(u, syspath);
    /* atoi() stops at the slash, so a path ending in "pad2/js2" gives 2. A null or foreign path
       gives -1 and fails with ENODEV. */
    int i = syspath && !strncmp(syspath, SYSPREFIX, strlen(SYSPREFIX)) ? atoi(syspath + strlen(SYSPREFIX)) : -1;
    if (i < 0 || i >= npads) { errno = ENODEV; return NULL; }
    return (struct udev_device *)&W.pads[i].dev;
}
struct udev_device *udev_device_ref(struct udev_device *d) {
    REAL(struct udev_device *, udev_device_ref, (struct udev_device *));
    return IS_FAKE(d) ? d : real_udev_device_ref(d);
}
struct udev_device *udev_device_unref(struct udev_device *d) {
    REAL(struct udev_device *, udev_device_unref, (struct udev_device *));
    return IS_FAKE(d) ? NULL : real_udev_device_unref(d);
}
const char *udev_device_get_devnode(struct udev_device *d) {
    REAL(const char *, udev_device_get_devnode, (struct udev_device *));
    if (!IS_FAKE(d)) return real_udev_device_get_devnode(d);
    struct fdev *f = (struct fdev *)d;
    /* The USB parent has no device node; only the joystick itself can be opened. */
    return f->parent ? NULL : W.pads[f->pad].devnode;
}
const char *udev_device_get_syspath(struct udev_device *d) {
    REAL(const char *, udev_device_get_syspath, (struct udev_device *));
    return IS_FAKE(d) ? W.pads[((struct fdev *)d)->pad].syspath : real_udev_device_get_syspath(d);
}
/* NULL for an enumerated device, "add" or "remove" for one that came from the monitor. */
const char *udev_device_get_action(struct udev_device *d) {
    REAL(const char *, udev_device_get_action, (struct udev_device *));
    return IS_FAKE(d) ? ((struct fdev *)d)->action : real_udev_device_get_action(d);
}
/* Properties belong to the joystick device and sysattrs to its USB parent, so a caller finds the
   ids by either route, but the name only through the parent's "product". */
const char *udev_device_get_property_value(struct udev_device *d, const char *key) {
    REAL(const char *, udev_device_get_property_value, (struct udev_device *, const char *));
    if (!IS_FAKE(d)) return real_udev_device_get_property_value(d, key);
    struct fdev *f = (struct fdev *)d; struct pad *p = &W.pads[f->pad];
    TRACE("udev_device_get_property_value %s\n", key);
    if (f->parent || !key) return NULL;
    if (!strcmp(key, "ID_INPUT") || !strcmp(key, "ID_INPUT_JOYSTICK")) return "1";
    if (!strcmp(key, "ID_VENDOR_ID")) return p->vid;
    if (!strcmp(key, "ID_MODEL_ID")) return p->pid;
    if (!strcmp(key, "DEVNAME")) return p->devnode;
    if (!strcmp(key, "SUBSYSTEM")) return "input";
    return NULL;
}
const char *udev_device_get_sysattr_value(struct udev_device *d, const char *attr) {
    REAL(const char *, udev_device_get_sysattr_value, (struct udev_device *, const char *));
    if (!IS_FAKE(d)) return real_udev_device_get_sysattr_value(d, attr);
    struct fdev *f = (struct fdev *)d; struct pad *p = &W.pads[f->pad];
    TRACE("udev_device_get_sysattr_value %s\n", attr);
    if (!f->parent || !attr) return NULL;
    if (!strcmp(attr, "idVendor")) return p->vid;
    if (!strcmp(attr, "idProduct")) return p->pid;
    if (!strcmp(attr, "product")) return p->name;
    return NULL;
}
struct udev_device *udev_device_get_parent_with_subsystem_devtype(struct udev_device *d, const char *s, const char *t) {
    REAL(struct udev_device *, udev_device_get_parent_with_subsystem_devtype, (struct udev_device *, const char *, const char *));
    if (!IS_FAKE(d)) return real_udev_device_get_parent_with_subsystem_devtype(d, s, t);
    struct fdev *f = (struct fdev *)d;
    /* Only a request for "usb" on the joystick device succeeds; the devtype is not looked at. */
    return f->parent || !s || strcmp(s, "usb") ? NULL : (struct udev_device *)&W.pads[f->pad].parent;
}
struct udev_monitor *udev_monitor_new_from_netlink(struct udev *u, const char *name) {
    REAL(struct udev_monitor *, udev_monitor_new_from_netlink, (struct udev *, const char *));
    return IS_FAKE(u) ? (struct udev_monitor *)&W.mon : real_udev_monitor_new_from_netlink(u, name);
}
int udev_monitor_filter_add_match_subsystem_devtype(struct udev_monitor *m, const char *s, const char *t) {
    REAL(int, udev_monitor_filter_add_match_subsystem_devtype, (struct udev_monitor *, const char *, const char *));
    return IS_FAKE(m) ? 0 : real_udev_monitor_filter_add_match_subsystem_devtype(m, s, t);
}
int udev_monitor_enable_receiving(struct udev_monitor *m) {
    REAL(int, udev_monitor_enable_receiving, (struct udev_monitor *));
    if (!IS_FAKE(m)) return real_udev_monitor_enable_receiving(m);
    /* From here on hotplug() queues events; earlier changes are seen by scanning. */
    mon_enabled = 1;
    return 0;
}
int udev_monitor_get_fd(struct udev_monitor *m) {
    REAL(int, udev_monitor_get_fd, (struct udev_monitor *));
    return IS_FAKE(m) ? mon_pipe[0] : real_udev_monitor_get_fd(m);
}
struct udev_device *udev_monitor_receive_device(struct udev_monitor *m) {
    REAL(struct udev_device *, udev_monitor_receive_device, (struct udev_monitor *));
    if (!IS_FAKE(m)) return real_udev_monitor_receive_device(m);
    char c; struct fdev *d = NULL;
    /* Must come before the lock, because this read() is the shim's own and may take mu itself. */
    if (read(mon_pipe[0], &c, 1) != 1) return NULL;        /* one byte per queued event */
    pthread_mutex_lock(&mu);
    if (qlen > 0) { d = queue[qhead]; qhead = (qhead + 1) % MAXQ; qlen--; }
    pthread_mutex_unlock(&mu);
    TRACE("udev_monitor_receive_device -> %s %s\n", d ? d->action : "nothing", d ? W.pads[d->pad].devnode : "");
    return (struct udev_device *)d;
}
struct udev_monitor *udev_monitor_unref(struct udev_monitor *m) {
    REAL(struct udev_monitor *, udev_monitor_unref, (struct udev_monitor *));
    return IS_FAKE(m) ? NULL : real_udev_monitor_unref(m);
}

/* ---- the /dev/input/jsN nodes ---- */
static int fake_node(const char *path) {
    int i; char end;
    /* The extra %c catches trailing text: "js1" converts one item and matches, "js1x" converts two
       and is left to the real open. */
    if (!path || sscanf(path, "/dev/input/js%d%c", &i, &end) != 1) return -1;
    /* Only after the path has matched: init() opens the control file through this same open(), and
       entering pthread_once again from inside init() would hang. */
    pthread_once(&once, init);
    return i >= 0 && i < npads ? i : -1;
}
/* Needs mu held, and the index is good only until mu is released, since close() moves slots. */
static int find_fd(int fd) {
    for (int i = 0; i < nfds; i++) if (fds[i].fd == fd) return i;
    return -1;
}
/* Stands in for opening the node: the caller gets the read end of a new pipe, already filled with
   the pad's current state. Fails with ENOENT when the pad is unplugged, and with EMFILE when the
   table is full or no pipe can be made. */
static int open_pad(int pad, int flags) {
    int pp[2];
    pthread_mutex_lock(&mu);
    struct pad *p = &W.pads[pad];
    if (!p->plugged) { pthread_mutex_unlock(&mu); errno = ENOENT; return -1; }
    if (nfds == MAXFDS || pipe2(pp, flags & (O_NONBLOCK | O_CLOEXEC)) < 0) { pthread_mutex_unlock(&mu); errno = EMFILE; return -1; }
    /* send_event() writes with mu held, so a blocking write to a reader that has stopped would
       stall every other user of the lock. */
    fcntl(pp[1], F_SETFL, O_NONBLOCK); fcntl(pp[1], F_SETFD, FD_CLOEXEC);   /* the writer never blocks */
    int slot = nfds++;
    fds[slot].fd = pp[0]; fds[slot].wfd = pp[1]; fds[slot].pad = pad; fds[slot].gen = p->gen;
    /* The kernel driver also starts each handle with synthetic events marked JS_EVENT_INIT. The
       slot must be filled in first, as send_event() looks it up, and naming it keeps other handles
       from getting the replay. */
    for (int b = 0; b < p->nbuttons; b++) send_event(pad, slot, JS_EVENT_BUTTON | JS_EVENT_INIT, b, p->button[b]);
    for (int a = 0; a < p->naxes; a++) send_event(pad, slot, JS_EVENT_AXIS | JS_EVENT_INIT, a, p->axis[a]);
    pthread_mutex_unlock(&mu);
    TRACE("open %s -> fd %d\n", p->devnode, pp[0]);
    return pp[0];
}
int open(const char *path, int flags, ...) {
    REAL(int, open, (const char *, int, ...));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) { va_list ap; va_start(ap, flags); mode = va_arg(ap, mode_t); va_end(ap); }
    int pad = fake_node(path);
    return pad >= 0 ? open_pad(pad, flags) : real_open(path, flags, mode);
}
/* A symbol of its own in glibc, called by programs built for large files, so it needs the same
   treatment as open(). */
int open64(const char *path, int flags, ...) {
    REAL(int, open64, (const char *, int, ...));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) { va_list ap; va_start(ap, flags); mode = va_arg(ap, mode_t); va_end(ap); }
    int pad = fake_node(path);
    return pad >= 0 ? open_pad(pad, flags) : real_open64(path, flags, mode);
}
int close(int fd) {
    REAL(int, close, (int));
    if (nfds) {
        pthread_mutex_lock(&mu);
        int i = find_fd(fd);
        if (i >= 0) {
            if (fds[i].wfd >= 0) real_close(fds[i].wfd);
            /* The last slot fills the hole: closing slot 0 of 3 moves slot 2 there. This happens
               before the real close, because the kernel may reuse the number at once and another
               thread's file would then pass for a pad. */
            fds[i] = fds[--nfds];
            TRACE("close fd %d\n", fd);
        }
        pthread_mutex_unlock(&mu);
    }
    return real_close(fd);
}
ssize_t read(int fd, void *buf, size_t count) {
    REAL(ssize_t, read, (int, void *, size_t));
    if (nfds) {
        pthread_mutex_lock(&mu);
        /* A handle is gone when its pad is unplugged, or was plugged in again since the handle was
           opened. */
        int i = find_fd(fd), gone = i >= 0 && (!W.pads[fds[i].pad].plugged || W.pads[fds[i].pad].gen != fds[i].gen);
        pthread_mutex_unlock(&mu);
        if (gone) { errno = ENODEV; return -1; }
        if (i >= 0 && count < sizeof(struct js_event)) { errno = EINVAL; return -1; }
        if (i >= 0) {                             /* a blocking read ends at EOF when the pad is pulled out */
            /* Done without mu: a blocking read may wait long, and the control thread needs the
               lock to deliver the very event it waits for. */
            ssize_t r = real_read(fd, buf, count);
            if (debug > 1) TRACE("read fd %d -> %zd\n", fd, r);
            if (r == 0) errno = ENODEV;
            return r == 0 ? -1 : r;
        }
    }
    return real_read(fd, buf, count);
}
int ioctl(int fd, unsigned long req, ...) {
    REAL(int, ioctl, (int, unsigned long, ...));
    va_list ap; va_start(ap, req); void *arg = va_arg(ap, void *); va_end(ap);
    /* Joystick requests have type 'j'; others go straight through without taking the lock. */
    if (!nfds || _IOC_TYPE(req) != 'j') return real_ioctl(fd, req, arg);
    pthread_mutex_lock(&mu);
    int i = find_fd(fd), ret = 0;
    struct pad *p = i >= 0 ? &W.pads[fds[i].pad] : NULL;
    /* A 'j' request on a descriptor that is not ours may concern a real joystick. */
    if (!p) { pthread_mutex_unlock(&mu); return real_ioctl(fd, req, arg); }
    if (!p->plugged || p->gen != fds[i].gen) { errno = ENODEV; ret = -1; }
    else if (req == JSIOCGVERSION) *(unsigned *)arg = JS_VERSION;
    else if (req == JSIOCGAXES) *(unsigned char *)arg = p->naxes;
    else if (req == JSIOCGBUTTONS) *(unsigned char *)arg = p->nbuttons;
    else if (_IOC_NR(req) == _IOC_NR(JSIOCGNAME(0)) && _IOC_DIR(req) == _IOC_READ) {
        /* The request itself carries the caller's buffer size n. The default name takes 24 bytes
           with its terminator: a 128-byte buffer gets all 24 and the call returns 24, a 10-byte
           one gets the first 10 and it returns 10. */
        size_t n = _IOC_SIZE(req), len = strlen(p->name) + 1;
        memcpy(arg, p->name, len < n ? len : n);
        ret = len < n ? (int)len : (int)n;
    } else if (req == JSIOCGAXMAP) memcpy(arg, p->axmap, sizeof p->axmap);
    else if (req == JSIOCGBTNMAP) {
        unsigned short *m = arg;
        /* Buttons get consecutive codes from BTN_GAMEPAD on. The whole array of the request is
           written, with zeros past the last button. */
        for (int b = 0; b < KEY_MAX - BTN_MISC + 1; b++) m[b] = b < p->nbuttons ? BTN_GAMEPAD + b : 0;
    } else { errno = EINVAL; ret = -1; }
    pthread_mutex_unlock(&mu);
    TRACE("ioctl fd %d 0x%lx -> %d\n", fd, req, ret);
    return ret;
}
