# Turns the schema files into the engine's embedded texts. The XAdES schema is stored as one
# line (its line breaks removed, its tab indentation kept).
file(READ ${XADES_SCHEMA} xades)
string(REPLACE "\n" "" xades "${xades}")
file(READ ${DSIG_SCHEMA} dsig)
file(READ ${EXC_C14N_SCHEMA} exc_c14n)
file(WRITE ${OUTPUT}.tmp
  "// Generated from src/engine/schemas by embed_schemas.cmake.\n"
  "#include \"engine/embedded_schemas.h\"\n\n"
  "const char xadesSchemaText[] = R\"xsd(${xades})xsd\";\n\n"
  "const char xmldsigSchemaText[] = R\"xsd(${dsig})xsd\";\n\n"
  "const char exclusiveCanonicalizationSchemaText[] = R\"xsd(${exc_c14n})xsd\";\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
