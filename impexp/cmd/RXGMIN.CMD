/* Quorvale: GoldMine import.                                          */
/* Argument: a contact export file of GoldMine (60 columns, "," between */
/* them, "|" around a column). Each contact becomes an Individual or a  */
/* Business with its addresses, phones, codes and note, and an Action   */
/* item, linked from it, for each of its dated columns.                 */
/* Variables of this script begin with "k_": the others are the         */
/* columns' own.                                                        */
k_fileIn = arg(1)

if k_fileIn = '' then do
  call DisplayMessage 'The following arguments are expected: FILEIN' || '0A'x || '    FILEIN is required.'
  exit 10006
end
if \OpenFile(k_fileIn) then exit 10012
if \LookUpTypes() then do
  call stream k_fileIn, 'C', 'CLOSE'
  exit 10012
end
call SetDefaultQuoteChar '|'
call SetDefaultDelimiter ','

k_columns = 'Business Name,FullName,Last Name,Job Title,Address1,Address2,City,State,Zip,Country,' ||,
  'Phone1,Phone1Ext,Phone2,Phone2Ext,Phone3,Phone3Ext,Fax,Phone4Ext,Informal Name,Department,' ||,
  'Email,Asst,Source,Status,Comments,CreateBy,Key1,Key2,Key3,Key4,' ||,
  'Key5,AccountNum,Owner,u1,u2,u3,u4,u5,u6,u7,' ||,
  'u8,u9,u10,PrevResult,LastDate,LastTime,LastUser,LastContAt,LastContOn,LastAttAt,' ||,
  'LastAttOn,NextMeetOn,NextMeetAt,NextAction,SaleDate,CallBackAt,CallBackOn,CallBackFreq,NextActionOn,NoteString'
k_crlf = '0D0A'x

k_end = 0
do until k_end
  k_line = ReadLine(k_fileIn)
  if k_line == '' then iterate
  /* A note that goes on over the following lines leaves its column open. */
  k_noteGoesOn = right(k_line, 1) \== '|'
  if k_noteGoesOn then k_line = k_line || '|'
  k_isBusiness = StartContact(k_line)
  if k_noteGoesOn then do
    k_note = NoteString
    do until k_end
      k_more = ReadLine(k_fileIn)
      if k_end | k_more == '|' then leave
      k_last = right(k_more, 1) == '|'
      if k_more == '' then k_more = ' '
      else if k_last then k_more = left(k_more, length(k_more) - 1)
      k_note = k_note || k_crlf || k_more
      if k_last then leave
    end
    NoteString = k_note
  end
  call ImportRecord k_isBusiness
  call SaveRec 0
end
call stream k_fileIn, 'C', 'CLOSE'
exit 0

/* ---- The contact ---- */

/* "Cur" becomes a new Individual, or a Business when the line names no */
/* person but a business, filled from the columns; 1 for a Business.     */
StartContact:
  k_text = arg(1)
  k_type = GetTypeGivenName('Individual')
  call SetDefaultType k_type
  call SetHeaderLine k_columns
  call SetRexxVariables k_text
  k_business = FullName == '' & BusinessName \== ''
  if k_business then do
    k_type = GetTypeGivenName('Business')
    call SetDefaultType k_type
    call SetHeaderLine k_columns
    call SetRexxVariables k_text
    parse value 4 5 6 7 with k_addressesField k_phonesField k_codesField k_noteField
  end
  else parse value 12 13 14 15 with k_addressesField k_phonesField k_codesField k_noteField
  call GetRec 'New', k_type
  call SetRecFromRexxVariables
  return k_business

ImportRecord:
  k_business = arg(1)
  if \k_business & FullName \== '' then call ImportNames

  k_address = Address1
  if Address2 \== '' then k_address = k_address || k_crlf || Address2
  if k_address \== '' | City \== '' | State \== '' | Zip \== '' | Country \== '' then do
    call GetSubRec k_addressesField, 0
    call SetField 1, 2, 'Int', 'SubRec'
    call SetField 3, k_address, 'String', 'SubRec'
    call SetField 4, City, 'String', 'SubRec'
    call SetField 5, State, 'String', 'SubRec'
    call SetField 6, Zip, 'String', 'SubRec'
    call SetField 7, Country, 'String', 'SubRec'
    call AddRec , 0, 'SubRec'
  end
  if Email \== '' & Email \== 'WINDOWS' then do
    call GetSubRec k_addressesField, 0
    call SetField 1, 4, 'Int', 'SubRec'
    call SetField 3, Email, 'String', 'SubRec'
    call SetField 4, '', 'String', 'SubRec'
    call SetField 5, '', 'String', 'SubRec'
    call SetField 6, '', 'String', 'SubRec'
    call AddRec , 0, 'SubRec'
  end

  call AddPhone Phone1, Phone1Ext, 2
  call AddPhone Phone2, Phone2Ext, 2
  call AddPhone Phone3, Phone3Ext, 2
  call AddPhone Fax, Phone4Ext, 6

  call AddCode Key1
  call AddCode Key2
  call AddCode Key3
  call AddCode Key4
  call AddCode Key5

  LastContOn = ConvertDate(LastContOn)
  LastAttOn = ConvertDate(LastAttOn)
  NextMeetOn = ConvertDate(NextMeetOn)
  CallBackOn = ConvertDate(CallBackOn)
  SaleDate = ConvertDate(SaleDate)
  call AddAction LastContOn, LastContAt, 'Contact', 1, ''
  call AddAction LastAttOn, LastAttAt, 'Call', 1, 'Unsuccessful call attempt'
  call AddAction NextMeetOn, NextMeetAt, 'Meet', 0, NextAction
  call AddAction CallBackOn, CallBackAt, 'Call', 0, ''
  call AddAction SaleDate, '', 'Forecast Sale', 0, ''

  k_note = ''
  call NoteLine 'Assistant: ', Asst
  call NoteLine 'Source: ', Source
  call NoteLine 'Previous result: ', PrevResult
  call NoteLine '', Comments
  call NoteLine 'User field1: ', u1
  call NoteLine 'User field2: ', u2
  call NoteLine 'User field3: ', u3
  call NoteLine 'User field4: ', u4
  call NoteLine 'User field5: ', u5
  call NoteLine 'User field6: ', u6
  call NoteLine 'User field7: ', u7
  call NoteLine 'User field8: ', u8
  call NoteLine 'User field9: ', u9
  call NoteLine 'User field10: ', u10
  k_note = StripLineEnds(k_note || NoteString, 0)
  if k_note \== '' then call SetField k_noteField, k_note, 'String', 'Cur'
  return

NoteLine:
  if arg(2) \== '' then k_note = k_note || arg(1) || arg(2) || k_crlf
  return

/* Salutation, first, middle and last name and suffix from FullName. */
ImportNames:
  k_n = min(words(FullName), 50)
  do k_i = 1 to k_n
    k_word.k_i = strip(word(FullName, k_i), 'B', ',')
  end
  k_lastPos = 0
  if LastName \== '' then do k_i = 1 to k_n
    if k_word.k_i == LastName then k_lastPos = k_i
  end
  if k_lastPos = 0 then k_lastPos = k_n
  if LastName == '' then do
    LastName = strip(k_word.k_n)
    call SetField 5, LastName, 'String', 'Cur'
  end
  k_salutation = ''
  k_first = ''
  k_place = 1
  if wordpos(k_word.1, 'Mr. Mrs. Ms. Miss Dr. Prof.') > 0 & pos(' ', k_word.1) = 0 then do
    k_salutation = k_word.1
    k_place = 2
    if k_lastPos >= 3 then k_first = k_word.2
  end
  else if k_lastPos >= 2 then k_first = k_word.1
  call SetField 2, strip(k_salutation), 'String', 'Cur'
  call SetField 3, strip(k_first), 'String', 'Cur'
  call SetField 4, JoinWords(k_place + 1, k_lastPos - 1), 'String', 'Cur'
  call SetField 6, JoinWords(k_lastPos + 1, k_n), 'String', 'Cur'
  return

/* The words from..to of k_word. joined by single blanks. */
JoinWords:
  k_joined = ''
  do k_j = max(arg(1), 1) to min(arg(2), k_n)
    if k_joined \== '' then k_joined = k_joined || ' '
    k_joined = k_joined || k_word.k_j
  end
  return strip(k_joined)

/* A phone unless empty or the blank mask; a kind word as the extension */
/* chooses its kind, any other extension goes into the number.          */
AddPhone:
  k_phone = arg(1)
  k_ext = arg(2)
  k_kind = arg(3)
  if k_ext \== '' then select
    when k_ext == 'Car' | k_ext == 'CAR' then k_kind = 4
    when k_ext == 'Fax' | k_ext == 'FAX' then k_kind = 6
    when k_ext == 'Home' | k_ext == 'HOME' then k_kind = 1
    when k_ext == 'Office' | k_ext == 'OFFICE' | k_ext == 'Work' | k_ext == 'WORK' then k_kind = 2
    when k_ext == 'Beeper' | k_ext == 'BEEPER' then k_kind = 5
    otherwise k_phone = k_phone || ' Ext: ' || k_ext
  end
  if k_phone == '' | k_phone == '(   )   -' then return
  call GetSubRec k_phonesField, 0
  call SetField 1, k_kind, 'Int', 'SubRec'
  call SetField 2, k_phone, 'String', 'SubRec'
  call AddRec , 0, 'SubRec'
  return

AddCode:
  k_code = arg(1)
  if k_code == '' | k_code == 'N/A' then return
  call GetSubRec k_codesField, 0
  k_codeType = ConvertStringToDefineableComboBox(k_code, k_codeTypeType, 1)
  call SetField 1, k_codeType, 'Int', 'SubRec'
  call AddRec , 0, 'SubRec'
  return

/* An Action item saved before its contact and linked from it. */
AddAction:
  k_date = arg(1)
  k_time = arg(2)
  k_typeName = arg(3)
  k_completed = arg(4)
  k_summary = arg(5)
  if k_date == '' & k_time == '' then return
  call GetRec 'New', k_actionType, 'Temp'
  k_typeNum = ConvertStringToDefineableComboBox(k_typeName, k_actionTypeType, 1)
  call SetField 1, k_typeNum, 'Int', 'Temp'
  call SetField 2, k_completed, 'Int', 'Temp'
  call SetField 3, k_date, 'Date', 'Temp'
  call SetField 4, k_time, 'Time', 'Temp'
  call SetField 7, k_summary, 'String', 'Temp'
  call SetField 5, 1, 'Int', 'Temp'
  k_action = AddRec(, 0, 'Temp')
  if k_action > 0 then call AddLink k_action
  return

/* ---- Helpers ---- */

/* Eight digits year, month, day as a date text every date format reads */
/* (15-MAR-1997); any other text unchanged.                             */
ConvertDate: procedure
  text = arg(1)
  if length(text) \= 8 | verify(text, '0123456789') \= 0 then return text
  month = substr(text, 5, 2)
  if month < 1 | month > 12 then return text
  return substr(text, 7, 2) || '-' || word('JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC', month + 0) ||,
    '-' || left(text, 4)

/* The record types by name; 0 after a message naming one that is missing. */
LookUpTypes:
  k_individual = GetTypeGivenName('Individual')
  k_businessType = GetTypeGivenName('Business')
  k_actionType = GetTypeGivenName('Action')
  k_actionTypeType = GetTypeGivenName('Action Type')
  k_codeTypeType = GetTypeGivenName('Code Type')
  k_needed = 'Individual' k_individual 'Business' k_businessType 'Action' k_actionType,
    'Action_Type' k_actionTypeType 'Code_Type' k_codeTypeType
  do k_i = 1 to words(k_needed) by 2
    if word(k_needed, k_i + 1) = 0 then do
      call DisplayMessage "The import needs the item type '" || translate(word(k_needed, k_i), ' ', '_') ||,
        "', which this item database does not have.  Nothing was imported."
      return 0
    end
  end
  return 1

/* Text without CR and LF at its end (and its start when both). */
StripLineEnds: procedure
  text = arg(1)
  both = arg(2)
  do while text \== '' & verify(right(text, 1), '0D0A'x) = 0
    text = left(text, length(text) - 1)
  end
  if both then do while text \== '' & verify(left(text, 1), '0D0A'x) = 0
    text = substr(text, 2)
  end
  return text

/* Opens a file for reading; 0 after the message when it cannot be. */
OpenFile: procedure
  parse arg name
  if stream(name, 'C', 'QUERY EXISTS') = '' | stream(name, 'C', 'OPEN READ') \= 'READY:' then do
    call DisplayMessage "Unable to open file '" || name || "'"
    return 0
  end
  return 1

/* The next line without its line end (CR LF or LF); empty, and k_end 1, */
/* once the file has no more. The end shows as an empty line that leaves  */
/* the stream not ready: lines() would look at the file's end again for   */
/* every line.                                                            */
ReadLine: procedure expose k_end
  parse arg name
  line = linein(name)
  if line == '' then if stream(name, 'S') \== 'READY' then k_end = 1
  if right(line, 1) == '0D'x then line = left(line, length(line) - 1)
  return line
