#include "quorvaneapp.h"

int main(int argc, char **argv)
{
    Quorvane::QuorvaneApp app(argc, argv);
    return app.run();
}
