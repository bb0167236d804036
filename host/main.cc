// vantor: the shell's program lives in its library, as the real one's does.
extern "C" int VantorMain(int argc, char** argv);

int main(int argc, char** argv) { return VantorMain(argc, argv); }
