#pragma once
// The user's home folder, as the password database has it for the process's
// user. The program reads no environment variables, so $HOME does not count.

// An absolute path without a trailing slash; "/" when the database has no
// entry for the user. Looked up once; the text lives as long as the process.
const char* user_home_folder();
