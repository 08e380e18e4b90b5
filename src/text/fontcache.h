// The font caches: each bitmap font parsed once per descriptor name, and the two scanned fonts
// the engine knows by image name, all kept until the resource manager is destroyed.
#pragma once

class BmFont;
class Font;

// The bitmap font of the descriptor file, parsed on the first call for that name in the life of
// the current resource manager (Resources::I), which keeps it.
BmFont* fontcache_GetBmFont(const char* name);
// The scanned font of "font.png" or "capsfont.png", scanned on first use and kept as the bitmap
// fonts are; any other name is logged and ends the process with status 1.
Font* fontcache_GetFont(const char* name);
