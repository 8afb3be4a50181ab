// The outside facilities handed to every room: the real ones made by the main window, fakes in tests.
#pragma once

class Clock;
class NetState;
class Speech;
class Shell;
class Power;
class Notifier;
class Prompts;

struct Services
{
    Clock *clock = nullptr;
    NetState *net = nullptr;
    Speech *speech = nullptr;
    Shell *shell = nullptr;
    Power *power = nullptr;
    Notifier *notifier = nullptr;
    Prompts *prompts = nullptr;
};
