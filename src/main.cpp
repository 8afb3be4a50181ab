// Program entry: the application, its windows, and the message loop.
#include "app/Application.h"
#include "app/CrashReport.h"

int main(int argc, char **argv)
{
    // First of all: a program that dies leaves at least a line saying how.
    CrashReport::install();
    return Application::run(argc, argv);
}
