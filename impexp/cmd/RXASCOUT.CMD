/* Quorvale: delimited text export of the records of the search the     */
/* command runs on.                                                     */
/* Arguments: the output file, the header file (the output file's first */
/* line when empty), the delimiter ("," when empty), "QuoteFields" to   */
/* put every value in double quotes, "AddHeaderLine" to write the       */
/* header line read from another file first.                            */
parse arg FILEOUT, HEADERFILE, DELIMITER, QUOTES, ADDHEADER

if FILEOUT = '' then do
  call DisplayMessage 'The following arguments are expected: FILEOUT HEADERFILE DELIMITER' || '0A'x ||,
    '    FILEOUT is required.' || '0A'x ||,
    '    HEADERFILE will default to FILEOUT if not given.' || '0A'x ||,
    "    DELIMITER will default to ',' if not given." || '0A'x ||,
    "    'QuoteFields' - optional argument to quote each field" || '0A'x ||,
    "    'AddHeaderLine' - optional argument to add header line to output file"
  exit 10006
end
if HEADERFILE = '' then HEADERFILE = FILEOUT
if DELIMITER == '' then DELIMITER = ','
call SetDefaultDelimiter DELIMITER

/* The header comes first: from the output file itself or from another. */
header = ''
if HEADERFILE == FILEOUT then do
  if stream(FILEOUT, 'C', 'QUERY EXISTS') \= '' then do
    if stream(FILEOUT, 'C', 'OPEN READ') \= 'READY:' then do
      call DisplayMessage "Unable to open file '" || FILEOUT || "'"
      exit 10012
    end
    header = ReadLine(FILEOUT)
    call stream FILEOUT, 'C', 'CLOSE'
  end
end
else do
  if stream(HEADERFILE, 'C', 'QUERY EXISTS') = '' | stream(HEADERFILE, 'C', 'OPEN READ') \= 'READY:' then do
    call DisplayMessage "Unable to open file '" || HEADERFILE || "'"
    exit 10012
  end
  header = ReadLine(HEADERFILE)
  call stream HEADERFILE, 'C', 'CLOSE'
end
call SetHeaderLine header
/* Without column names every line would be empty. */
if strip(header) == '' then do
  call DisplayMessage "The header line of '" || HEADERFILE || "' names no columns."
  exit 10012
end
/* Columns that name no field are written empty. */
call SetRexxVariables ''

/* New lines go after what the file holds. */
if stream(FILEOUT, 'C', 'OPEN WRITE APPEND') \= 'READY:' then do
  call DisplayMessage "Unable to open file '" || FILEOUT || "'"
  exit 10012
end
if ADDHEADER == 'AddHeaderLine' & HEADERFILE \== FILEOUT then
  call charout FILEOUT, header || '0D0A'x
/* The flag is taken only as written; MakeOutputLine itself ignores case. */
if QUOTES == 'QuoteFields' then quote = 'QuoteFields'
else quote = ''
if GetRec('First') \= 0 then do until GetRec('Next') = 0
  call SetRexxVariablesFromRec
  if quote == '' then line = MakeOutputLine()
  else line = MakeOutputLine(quote)
  call charout FILEOUT, line || '0D0A'x
end
call stream FILEOUT, 'C', 'CLOSE'
exit 0

/* The next line without its line end (CR LF or LF). */
ReadLine: procedure
  parse arg name
  line = linein(name)
  if right(line, 1) == '0D'x then line = left(line, length(line) - 1)
  return line
