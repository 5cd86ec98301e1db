"""The terminals the matrix runs: one row each, saying how to start it at
80x25 running a command."""

# Largest difference allowed per colour channel: terminals given 24-bit
# colour show the PC's own; through tmux and GNU screen, which pass on the
# nearest of the 256 colours, the nearest entry is up to ~0x25 off.
TOLERANCE_24_BIT = 16
TOLERANCE_256 = 0x25

# In a recipe's argv, COMMAND stands for the command's words; LINE, inside
# an argument, for the command as one line.
COMMAND = "{command}"
LINE = "{line}"


class Terminal:
    """One terminal and how to start it at 80x25 running a command."""

    def __init__(self, name, package, argv, dbus=False, tolerance=TOLERANCE_24_BIT,
                 env=None, sizes_itself=True, binary=None, freed=None, frees="F10"):
        self.name, self.package, self.recipe = name, package, argv
        self.dbus, self.tolerance = dbus, tolerance
        self.env = env or {}
        self.sizes_itself = sizes_itself  # False: the window is resized to 80x25 here
        self.binary = binary or argv[0]
        self.freed = freed  # the setup that frees the keys a terminal keeps for its menus
        self.frees = frees  # those keys, as the report names them

    def argv(self, command):
        argv = []
        for word in self.recipe:
            if word == COMMAND:
                argv += command
            else:
                argv.append(word.replace(LINE, " ".join(command)))
        return argv

    def label(self, freed):
        return self.name + (" (%s freed)" % self.frees if freed else "")


QT = {"QT_QPA_PLATFORM": "xcb"}
SOFTWARE_GL = {"LIBGL_ALWAYS_SOFTWARE": "1"}

TERMINALS = [
    Terminal("xterm", "xterm", ["xterm", "-geometry", "80x25", "-e", COMMAND]),
    Terminal("rxvt-unicode", "rxvt-unicode", ["urxvt", "-geometry", "80x25", "-e", COMMAND]),
    Terminal("st", "stterm", ["stterm", "-g", "80x25", "-e", COMMAND]),
    Terminal("mlterm", "mlterm", ["mlterm", "-g", "80x25", "-e", COMMAND]),
    Terminal("GNOME Terminal", "gnome-terminal", ["gnome-terminal", "--wait", "--geometry", "80x25", "--", COMMAND],
             dbus=True, freed="gsettings set org.gnome.Terminal.Legacy.Settings menu-accelerator-enabled false"),
    Terminal("MATE Terminal", "mate-terminal", ["mate-terminal", "--disable-factory", "--geometry=80x25", "-e", LINE],
             dbus=True, freed="gsettings set org.mate.terminal.global use-menu-accelerators false"),
    Terminal("xfce4-terminal", "xfce4-terminal",
             ["xfce4-terminal", "--disable-server", "--geometry", "80x25", "-x", COMMAND], dbus=True,
             freed="xfconf-query -c xfce4-terminal -p /shortcuts-no-menukey -n -t bool -s true; "
                   "mkdir -p $HOME/.config/xfce4/terminal; "
                   "printf '[Configuration]\\nShortcutsNoMenukey=TRUE\\n' > $HOME/.config/xfce4/terminal/terminalrc"),
    Terminal("LXTerminal", "lxterminal", ["lxterminal", "--geometry=80x25", "-e", LINE],
             freed="mkdir -p $HOME/.config/lxterminal; "
                   "printf '[general]\\ndisablef10=true\\n' > $HOME/.config/lxterminal/lxterminal.conf"),
    Terminal("Tilix", "tilix", ["tilix", "--new-process", "--geometry=80x25", "-e", LINE], dbus=True,
             freed="mkdir -p $HOME/.config/gtk-3.0; printf '@binding-set NoShiftF10 { unbind \"<Shift>F10\"; }\\n"
                   "vte-terminal { -gtk-key-bindings: NoShiftF10; }\\n' > $HOME/.config/gtk-3.0/gtk.css",
             frees="Shift+F10"),
    Terminal("Sakura", "sakura", ["sakura", "--columns", "80", "--rows", "25", "-x", LINE]),
    Terminal("Konsole", "konsole",
             ["konsole", "--nofork", "-p", "TerminalColumns=80", "-p", "TerminalRows=25", "-e", COMMAND], env=QT),
    Terminal("QTerminal", "qterminal", ["qterminal", "-e", LINE], sizes_itself=False, env=QT),
    Terminal("kitty", "kitty", ["kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
                                "-o", "remember_window_size=no", COMMAND], env=SOFTWARE_GL),
    Terminal("Alacritty", "alacritty", ["alacritty", "-o", "window.dimensions.columns=80",
                                        "-o", "window.dimensions.lines=25", "-e", COMMAND], env=SOFTWARE_GL),
    Terminal("tmux in xterm", "tmux",
             ["xterm", "-geometry", "80x25", "-e", "tmux", "-L", "matrix", "-f", "/dev/null", "new-session",
              "tmux set-option -g status off; " + LINE], tolerance=TOLERANCE_256, binary="tmux"),
    # GNU screen passes colours on only as far as the outer terminal's TERM
    # says: under xterm's own TERM=xterm (8 colours) it would turn the page
    # into xterm's 16.
    Terminal("GNU screen in xterm", "screen",
             ["xterm", "-geometry", "80x25", "-tn", "xterm-256color", "-e", "screen", "-c", "/dev/null", COMMAND],
             tolerance=TOLERANCE_256, binary="screen"),
]
