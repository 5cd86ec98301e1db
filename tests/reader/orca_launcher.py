# Orca as /usr/bin/orca starts it, with its default settings, the
# preferences folder and debug file given, but under a name of its own:
# /usr/bin/orca names its process "orca" and will not start while any other
# process of that name runs for the same user (another developer's test, a
# user's own screen reader), which --replace would kill. Each run's Orca
# speaks on its own desktop, so they need not exclude each other.
#
#   python3 orca_launcher.py PREFS_DIR DEBUG_FILE
import sys

from orca import debug
from orca import orca

prefs, debug_file = sys.argv[1:3]
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(debug_file, 'w')
manager = orca.getSettingsManager()
manager.activate(prefs, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
