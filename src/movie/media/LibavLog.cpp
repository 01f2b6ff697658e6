/*
 * Silences libav's log for the whole process, once, whichever thread asks first.
 */
#include "movie/media/LibavLog.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

void quietLibavLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}
