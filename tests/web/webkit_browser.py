#!/usr/bin/python3
"""A WebKitGTK browser for WebKitWebDriver, as MiniBrowser --automation is,
with what the browser tests need of a browser that WebDriver does not give:
the browser's zoom (WebKit's own page zoom, the one a reader's Ctrl+plus
sets, to any level: MiniBrowser's keys step by 1.2 up to 300%), scripts
turned off as a reader turns them off, and scripts run at the start of every
document, before the page's own. The tests ask for them through a script
message handler, "adqBrowser", with a message "zoom LEVEL", "scripts on",
"scripts off", "prelude SOURCE" or "screenshot"; it answers once done (the
screenshot, as base64 PNG).

Started by WebKitWebDriver with --automation (tests/web/webkit.mjs): each
window WebDriver asks for is a window of its own holding one web view, the
whole window its viewport."""

import base64
import ctypes
import signal

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, Gtk, JavaScriptCore, WebKit2  # noqa: E402


def screenshot(window):
    """The window as the X server shows it, as base64 PNG: WebDriver's own
    screenshot is WebKit's snapshot of the page, which leaves out the focus
    ring."""
    shown = window.get_window()
    pixbuf = Gdk.pixbuf_get_from_window(shown, 0, 0, shown.get_width(), shown.get_height())
    _, png = pixbuf.save_to_bufferv("png", [], [])
    return base64.b64encode(png).decode("ascii")


def new_view(session):
    manager = WebKit2.UserContentManager()
    view = WebKit2.WebView(is_controlled_by_automation=True, user_content_manager=manager)

    def asked(manager, message, reply):
        order, _, argument = message.to_string().partition(" ")
        answer = order
        if order == "zoom":
            view.set_zoom_level(float(argument))
        elif order == "scripts":
            view.get_settings().set_enable_javascript(argument == "on")
        elif order == "prelude":
            manager.add_script(WebKit2.UserScript(
                argument, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START, None, None))
        elif order == "screenshot":
            answer = screenshot(window)
        reply.return_value(JavaScriptCore.Value.new_string(message.get_context(), answer))
        return True

    manager.connect("script-message-with-reply-received::adqBrowser", asked)
    manager.register_script_message_handler_with_reply("adqBrowser", None)
    window = Gtk.Window()
    window.add(view)
    window.show_all()
    window.present()
    view.connect("close", lambda view: window.destroy())
    return view


def automation_started(context, session):
    info = WebKit2.ApplicationInfo()
    info.set_name("adq-webkit")
    info.set_version(1, 0, 0)
    session.set_application_info(info)
    session.connect("create-web-view", new_view)


# Ended with WebKitWebDriver, which started it, however that ends
# (PR_SET_PDEATHSIG).
ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)
context = WebKit2.WebContext.get_default()
context.set_automation_allowed(True)
context.connect("automation-started", automation_started)
Gtk.main()
