#pragma once

// libavcodec reports every damaged packet on stderr; a player shows damage by skipping it.
void quietLibavLog();
