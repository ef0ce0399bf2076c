#pragma once
// What both programs' --version prints under "NAME VERSION", as GNU programs do.

#define KARVEX_LICENCE_LINES                                             \
  "Copyright (c) 2026 the Karvex developers\n"                           \
  "License MIT: <https://opensource.org/licenses/MIT>.\n"                \
  "This is free software: you are free to change and redistribute it.\n" \
  "There is NO WARRANTY, to the extent permitted by law.\n"
