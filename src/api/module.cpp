// The product library's own translation unit; everything else comes from tarvo_api
// and the built-in configuration archive.
