/* Quorvale: delimited text import.                                    */
/* Arguments: the data file, the header file (the data file's first    */
/* line when empty), the delimiter ("," when empty) and the number of  */
/* the item type whose records each line becomes.                      */
parse arg FILEIN, HEADERFILE, DELIMITER, ITEMTYPE

if FILEIN = '' then do
  call DisplayMessage 'The following arguments are expected: FILEIN HEADERFILE DELIMITER' || '0A'x ||,
    '    FILEIN is required.' || '0A'x ||,
    '    HEADERFILE will default to FILEIN if not given.' || '0A'x ||,
    "    DELIMITER will default to ',' if not given."
  exit 10006
end
if HEADERFILE = '' then HEADERFILE = FILEIN
/* Strict: a blank or a tab is a delimiter of its own. */
if DELIMITER == '' then DELIMITER = ','
if ITEMTYPE = '' then ITEMTYPE = 0
call SetDefaultDelimiter DELIMITER
call SetDefaultType ITEMTYPE
k_delimiter = DELIMITER

/* The file is read at once: a quoted value may go on over line ends, */
/* which it keeps exactly as the file holds them.                     */
if \OpenFile(FILEIN) then exit 10012
k_text = NoByteOrderMark(charin(FILEIN, 1, chars(FILEIN)))
call stream FILEIN, 'C', 'CLOSE'
k_at = 1
if HEADERFILE == FILEIN then
  header = NextRecord(k_delimiter || ',' || '09'x)
else do
  if \OpenFile(HEADERFILE) then exit 10012
  k_data = k_text
  k_text = NoByteOrderMark(charin(HEADERFILE, 1, chars(HEADERFILE)))
  call stream HEADERFILE, 'C', 'CLOSE'
  header = NextRecord(k_delimiter || ',' || '09'x)
  k_text = k_data
  k_at = 1
end
call SetHeaderLine header

do while k_at <= length(k_text)
  line = NextRecord(k_delimiter)
  if line == '' then iterate
  call GetRec 'New', ITEMTYPE
  call SetRexxVariables line
  call SetRecFromRexxVariables
  call SaveRec
end
exit 0

/* Opens a file for reading; 0 after the message when it cannot be. */
OpenFile: procedure
  parse arg name
  if stream(name, 'C', 'QUERY EXISTS') = '' | stream(name, 'C', 'OPEN READ') \= 'READY:' then do
    call DisplayMessage "Unable to open file '" || name || "'"
    return 0
  end
  return 1

/* The text without the UTF-8 byte order mark a spreadsheet writes first. */
NoByteOrderMark: procedure
  parse arg text
  if left(text, 3) == 'EFBBBF'x then return substr(text, 4)
  return text

/* The next record of k_text from k_at, without its line end (CR LF or */
/* LF); k_at moves past it.                                            */
NextRecord: procedure expose k_text k_at
  parse arg separators
  start = k_at
  do forever
    lf = pos('0A'x, k_text, k_at)
    if lf = 0 then do
      record = substr(k_text, start)
      k_at = length(k_text) + 1
      leave
    end
    record = substr(k_text, start, lf - start)
    k_at = lf + 1
    if \QuoteOpen(record, separators) then leave
  end
  if right(record, 1) == '0D'x then record = left(record, length(record) - 1)
  return record

/* 1 when the text ends inside a quoted value: a value opening with a */
/* quote (after blanks, unless a blank separates) runs to a quote that */
/* is not doubled; other values run to the next separator.             */
QuoteOpen: procedure
  parse arg text, separators
  if pos('"', text) = 0 then return 0
  blankSeparates = pos(' ', separators) > 0
  i = 1
  do while i <= length(text)
    if \blankSeparates then do
      i = verify(text, ' ', 'N', i)
      if i = 0 then return 0
    end
    if substr(text, i, 1) == '"' then do
      i = i + 1
      do forever
        close = pos('"', text, i)
        if close = 0 then return 1
        if substr(text, close + 1, 1) \== '"' then leave
        i = close + 2
      end
      i = close + 1
    end
    if i > length(text) then return 0
    i = verify(text, separators, 'M', i)
    if i = 0 then return 0
    i = i + 1
  end
  return 0
