// Preloaded into LibreOffice for its XML Spreadsheet 2003 export: the export's XSLT sheet
// recurses once per repeated column (16,384 in a sheet), and libxslt stops at 3,000 nested
// template calls and 15,000 variables on its stack by default, failing the export of any
// sheet. xsltproc raises the same limits with --maxdepth and --maxvars.
extern int xsltMaxDepth, xsltMaxVars;

__attribute__((constructor)) static void raiseLimits(void) {
  xsltMaxDepth = 1000000;
  xsltMaxVars = 10000000;
}
