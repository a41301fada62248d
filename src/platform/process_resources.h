// What the platform layer keeps for the whole process (on Linux the token modules and the
// parsed store files), let go while the code behind it is still loaded: at the plugin's
// shutdown or the host's exit.
#pragma once

void releaseProcessResources();
