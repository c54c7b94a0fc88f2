"""Life of a loopback test server: report the port, end when told or late."""
import os
import threading
import time

POLL_SECONDS = 0.1
MAX_LIFE_SECONDS = 120  # a server left behind by a crashed test still ends


def report_ready(ready_path, port):
    """Writes '<port> <pid>' to ready_path atomically."""
    part = ready_path + ".part"
    with open(part, "w") as f:
        f.write("%d %d\n" % (port, os.getpid()))
    os.rename(part, ready_path)


def end_when_released(ready_path):
    """Ends the process when the ready file goes away or the life is over;
    says so in '<ready_path>.gone' first."""
    def watch():
        started = time.monotonic()
        while os.path.exists(ready_path) and time.monotonic() - started < MAX_LIFE_SECONDS:
            time.sleep(POLL_SECONDS)
        with open(ready_path + ".gone", "w") as f:
            f.write("%d\n" % os.getpid())
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()
