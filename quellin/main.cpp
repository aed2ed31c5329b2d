/*
 * Hands the arguments to the application object, whose result becomes the exit status.
 */
#include "quellin/shell/MyApp.h"

int main(int argc, char** argv) {
  return quellin::TheApp().Run(argc, argv);
}
